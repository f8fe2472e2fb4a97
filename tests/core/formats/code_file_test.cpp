#include "core/formats/code_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "block_lines.h"
#include "core/formats/program_text_detail.h"

using namespace vektrum;

namespace {

const std::string kHeader(kHeaderLine);
const std::string kThreeAxisA = "1       -1234   +0000   +0567                   1    090   3   9   A\r\n";
const std::string kExampleFrame(
    "\x01\x02\x03\x04\x00\x00\x00\x00\x00\x05\x06\x07\x01\x00\x09\x00\x03\x09\x11", 19);
const std::string kExampleFile = "\x10" + kExampleFrame;

TEST(CodeFile, WorkedExampleBothWays) {
    EXPECT_EQ(WriteCodeFile(kHeader + kThreeAxisA, AxisSet::Three), kExampleFile);
    auto r = ReadCodeFile(std::string_view(kExampleFile));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->axes, AxisSet::Three);
    EXPECT_EQ(r->text, kHeader + kThreeAxisA);
}

TEST(CodeFile, WriterRules) {
    // Only the header: the lead byte alone. No LF: nothing at all.
    EXPECT_EQ(WriteCodeFile(kHeader, AxisSet::Four), "\x10");
    EXPECT_EQ(WriteCodeFile("no line end", AxisSet::Four), "");
    EXPECT_EQ(WriteCodeFile("", AxisSet::Four), "");
    // A three-axis line written with A: blank columns become 0xF0.
    const std::string four = WriteCodeFile(kHeader + kThreeAxisA, AxisSet::Four);
    ASSERT_EQ(four.size(), 25u);
    EXPECT_EQ(static_cast<unsigned char>(four[13]), 0xF0);
    EXPECT_EQ(static_cast<unsigned char>(four[18]), 0xF0);  // column 49
    // An extra CR LF after the last block: a frame of zero digits and end byte 0x10.
    const std::string extra = WriteCodeFile(kHeader + kThreeAxisA + "\r\n", AxisSet::Three);
    ASSERT_EQ(extra.size(), 1u + 19 + 19);
    EXPECT_EQ(extra.substr(20, 18), std::string(18, '\0'));
    EXPECT_EQ(extra.back(), '\x10');
    // k is copied, not recomputed.
    std::string wrongK = kThreeAxisA;
    wrongK[63] = '5';
    EXPECT_EQ(WriteCodeFile(kHeader + wrongK, AxisSet::Three)[18], '\x05');
}

TEST(CodeFile, ReaderStopsAtFirstEndA) {
    const std::string second = WriteCodeFile(kHeader + kThreeAxisA, AxisSet::Three);
    auto r = ReadCodeFile(std::string_view(kExampleFile + second.substr(1)));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, kHeader + kThreeAxisA);
}

TEST(CodeFile, ReaderRejects) {
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"lead_byte_alone", "\x10"},
        {"no_lead_byte", kExampleFrame.substr(0, 18)},
        {"byte_with_nibble_above_9",
         std::string("\x10") + kExampleFrame.substr(0, 5) + "\x1A" + kExampleFrame.substr(6)},
        {"frame_length_20", std::string("\x10").append(19, '\x01').append("\x10")},
        {"blank_written_as_f0", WriteCodeFile(kHeader + kThreeAxisA, AxisSet::Four)},
    };
    for (const auto& c : cases) EXPECT_FALSE(ReadCodeFile(std::string_view(c.data))) << c.name;
}

TEST(CodeFile, ReaderFramesAndPadding) {
    const std::string k = "1       +0012   -0003   +0100   +0000           20   205   0   4   K\r\n";
    std::string file = WriteCodeFile(kHeader + k + k, AxisSet::Four);
    // Bytes before a lead byte that is not byte 0 are ignored (and not checked).
    auto r = ReadCodeFile(std::string_view("\xFF\xAB" + file));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->axes, AxisSet::Four);
    EXPECT_EQ(r->text, kHeader + k + test::Renumbered(k, 2));
    // A whole frame of zeros ends the conversion; less than a frame is not converted.
    EXPECT_EQ(ReadCodeFile(std::string_view(file + std::string(24, '\0') + file.substr(1)))->text, r->text);
    EXPECT_EQ(ReadCodeFile(std::string_view(file + std::string(10, '\0')))->text, r->text);
    // A later frame whose last byte is no end byte comes out without end mark.
    std::string odd = file;
    odd[48] = '\x05';
    const std::string text = ReadCodeFile(std::string_view(odd))->text;
    EXPECT_EQ(text.size(), kHeader.size() + 70 + 69);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(CodeFile, FiveAxisRoundTripCorrectsSignsAndK) {
    const std::string five = "1       +0001   +0002   +0003   +0004   +0005   02   000   0   7   K\r\n";
    auto r = ReadCodeFile(std::string_view(WriteCodeFile(kHeader + five, AxisSet::Five)));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->axes, AxisSet::Five);
    EXPECT_EQ(r->text, kHeader + "1       +0001   +0002   +0003   +0004   -0005   02   000   0   3   K\r\n");
}

TEST(IsoCodeFile, FourAxisFramesWithoutHeader) {
    const std::string k = "1       +0012   -0003   +0100   +0000           20   205   0   4   A\r\n";
    const std::string file = WriteCodeFile(kHeader + k + k, AxisSet::Four);
    auto r = ReadIsoCodeFile(std::string_view(file));
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.lines, k + test::Renumbered(k, 2));  // 0x11 ends nothing here
    // Byte 0 is the lead byte whatever its value.
    std::string other = file;
    other[0] = '\x00';
    EXPECT_EQ(ReadIsoCodeFile(std::string_view(other)).lines, r.lines);
    // 24 bytes or fewer, or a byte failing the test: no lines, not passed.
    EXPECT_FALSE(ReadIsoCodeFile(std::string_view(file.substr(0, 24))).passed);
    EXPECT_FALSE(ReadIsoCodeFile(std::string_view("\x10")).passed);
    other[3] = '\xA0';
    EXPECT_FALSE(ReadIsoCodeFile(std::string_view(other)).passed);
    // A first frame of zeros: passed, but no line.
    std::string zeroFrame(25, '\0');
    zeroFrame[0] = static_cast<char>(kLeadByte);
    auto zeros = ReadIsoCodeFile(std::string_view(zeroFrame));
    EXPECT_TRUE(zeros.passed);
    EXPECT_TRUE(zeros.lines.empty());
}

TEST(CodeImage, WholeLineAndCutLineFormTheSameFrame) {
    // A step holding a whole block line is formed four columns at a time; a step cut short by
    // the end of the text column by column. With the 68 visible columns present, both agree,
    // whatever the bytes.
    auto bytesFrom = [](int first) {
        std::string l(68, ' ');
        for (std::size_t c = 0; c < l.size(); ++c)
            l[c] = static_cast<char>((first + static_cast<int>(c)) & 0xFF);
        return l;
    };
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"block_line", kThreeAxisA.substr(0, 68)},  {"blank_line", std::string(68, ' ')},
        {"bytes_00_to_43", bytesFrom(0x00)},        {"bytes_44_to_87", bytesFrom(0x44)},
        {"bytes_88_to_cb", bytesFrom(0x88)},        {"bytes_cc_to_0f", bytesFrom(0xCC)},
        {"end_mark_a", std::string(67, '9') + "A"},
    };
    for (const auto& c : cases) {
        for (const AxisSet axes : {AxisSet::Three, AxisSet::Four, AxisSet::Five}) {
            const std::string whole = kHeader + c.line + "\r\n";
            const std::string cut = kHeader + c.line;
            std::uint8_t a[kMaxFrameLength], b[kMaxFrameLength];
            ASSERT_EQ(FormFrame(whole, kHeader.size(), axes, a), FrameLength(axes));
            ASSERT_EQ(FormFrame(cut, kHeader.size(), axes, b), FrameLength(axes));
            EXPECT_EQ(std::string(a, a + FrameLength(axes)), std::string(b, b + FrameLength(axes)))
                << c.name << ", " << static_cast<int>(axes) << " axes";
        }
    }
}

// Code files of many frames with any bytes of two decimal nibbles, read with wide compares
// (lines formed a word at a time) and with plain ones: the same text. The frames cross the
// batches the wide form works in and the block numbers' carries.
TEST(CodeFile, WideAndPlainFormsGiveTheSameText) {
    struct Row {
        const char* name;
        AxisSet axes;
        std::size_t frames;
        std::size_t zeroFrame;  // a frame of zeros here (past the end: none)
        bool endMarksOnly;      // every frame ends in 0x10, or some in another byte
        std::size_t badAt = 0;  // a byte with a nibble above 9 here (0: none); the file is refused
        char bad = 0;
    };
    const Row rows[] = {
        {"three_axes", AxisSet::Three, 1205, 9999, true},
        {"four_axes", AxisSet::Four, 1205, 9999, true},
        {"five_axes", AxisSet::Five, 1205, 9999, true},
        {"frames_without_end_mark", AxisSet::Five, 300, 9999, false},
        {"lines_of_more_than_a_few_huge_pages", AxisSet::Five, 70000, 99999, true},
        {"zero_frame_inside_a_batch", AxisSet::Four, 300, 200, true},
        {"zero_frame_among_the_last", AxisSet::Three, 300, 298, true},
        {"one_frame", AxisSet::Four, 1, 9999, true},
        {"low_nibble_above_9_in_a_frame", AxisSet::Five, 1205, 9999, true, 1 + 600 * 28 + 5, '\x3A'},
        {"high_nibble_above_9_in_a_frame", AxisSet::Three, 1205, 9999, true, 1 + 900 * 19 + 18, '\xA3'},
        {"nibble_above_9_after_a_zero_frame", AxisSet::Four, 300, 200, true, 1 + 250 * 24 + 3, '\x0F'},
        {"nibble_above_9_past_a_frames_sixteenth_byte", AxisSet::Four, 1205, 9999, true, 1 + 700 * 24 + 21,
         '\x5B'},
        {"nibble_above_9_in_the_last_frame", AxisSet::Four, 300, 9999, true, 1 + 299 * 24 + 1, '\xF0'},
    };
    std::uint32_t r = 7;
    auto digitByte = [&r] {
        std::uint8_t b;
        do {
            r = r * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(((r >> 8) % 10) << 4 | (r >> 16) % 10);
        } while (b == kEndK || b == kEndA);  // end bytes only where frames end
        return b;
    };
    for (const Row& row : rows) {
        const std::size_t len = FrameLength(row.axes);
        std::string file(1, static_cast<char>(kLeadByte));
        for (std::size_t i = 0; i < row.frames; ++i) {
            std::string frame(len, '\0');
            if (i != row.zeroFrame) {
                for (char& c : frame) c = static_cast<char>(digitByte());
                frame.back() = static_cast<char>(kEndK);
                if (!row.endMarksOnly && i > 0 && i % 3 == 0) frame.back() = static_cast<char>(0x42);
            }
            file += frame;
        }
        file.back() = static_cast<char>(kEndA);
        if (row.badAt != 0) file[row.badAt] = row.bad;
        for (const bool iso : {false, true}) {
            if (iso && row.axes != AxisSet::Four) continue;
            SCOPED_TRACE(std::string(row.name) + (iso ? " (ISO code file)" : ""));
            // The lines, or "refused".
            auto read = [&] {
                if (iso) {
                    const IsoCodeFile r = ReadIsoCodeFile(std::string_view(file));
                    return r.passed ? r.lines : std::string("refused");
                }
                const auto r = ReadCodeFile(std::string_view(file));
                return r ? r->text : std::string("refused");
            };
            detail::SetWideCompares(false);
            const std::string plain = read();
            detail::SetWideCompares(true);
            const std::string wide = read();
            EXPECT_EQ(wide, plain);
            if (row.badAt != 0) {
                EXPECT_EQ(wide, "refused");
                continue;
            }
            const std::size_t lines = std::count(plain.begin(), plain.end(), '\n') - (iso ? 0 : 1);
            EXPECT_EQ(lines, std::min(row.frames, row.zeroFrame));
        }
    }
}

TEST(CodeImage, FrameOffsetsAndIncompleteLastStep) {
    EXPECT_EQ(FrameOffset(1, AxisSet::Three), 0x14u);
    EXPECT_EQ(FrameOffset(1, AxisSet::Four), 0x19u);
    EXPECT_EQ(FrameOffset(1, AxisSet::Five), 0x1Du);
    const std::string text = kHeader + kThreeAxisA + "2       +0001";
    const BlockLayout l = LayoutOf(text);
    ASSERT_EQ(l.count, 2u);
    std::uint8_t f[kMaxFrameLength];
    ASSERT_EQ(FormFrame(text, l.BlockStart(1), AxisSet::Three, f), 19u);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[3], 1);
    EXPECT_EQ(f[4], 0);  // past the end
    EXPECT_EQ(f[18], 0x10);
}

}  // namespace
