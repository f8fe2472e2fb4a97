#include "core/listings/dnc_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "block_lines.h"
#include "core/formats/code_file.h"
#include "core/formats/pieces.h"

using namespace vektrum;
using test::BlockFields;

namespace {

// Answers the axis question with a fixed answer and counts the questions.
struct Scripted : AxisQuestion {
    std::optional<Axis> answer;
    int adds = 0, removes = 0;
    explicit Scripted(std::optional<Axis> a = std::nullopt) : answer(a) {}
    std::optional<Axis> AskAdd() override { return ++adds, answer; }
    std::optional<Axis> AskRemove() override { return ++removes, answer; }
};

// A program of five-axis blocks, numbered 1, 2, ...: a blank A or B reads +0000 and a blank
// second sign digit 0.
std::string Program(std::initializer_list<BlockFields> blocks) {
    std::string t(kHeaderLine);
    unsigned n = 1;
    for (BlockFields b : blocks) {
        b.number = std::to_string(n++);
        if (!*b.a) b.a = "+0000";
        if (!*b.b) b.b = "+0000";
        std::string line = test::Block(b);
        if (line[col::kSign2] == ' ') line[col::kSign2] = '0';  // a 0 adds nothing to the check digit
        t += line;
    }
    return t;
}

std::uint16_t Word(const DncCode& c, std::size_t rec, std::size_t byte) {
    const auto r = c.record(rec);
    return static_cast<std::uint16_t>(r[byte] | r[byte + 1] << 8);
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string s;
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

DncCode Four(const std::string& text) { return BuildDncCode(text, AxisSet::Four, AxisChoice(), nullptr); }

TEST(DncCode, WorkedExample) {
    // X 0100, Y 0050 negative, f 415: frequency 15, divided by 100 in the check; M = 100 gives
    // factor 32, scale code 0x20 and dividers 10, 1; flags Y negative and last record.
    const DncCode c = Four(Program({{.x = "+0100", .y = "+0050", .signs = "2", .f = "415"}}));
    EXPECT_EQ(c.status, DncStatus::Done);
    EXPECT_EQ(c.choice, AxisChoice::FourAxes());
    ASSERT_EQ(c.recordCount(), 1u);
    EXPECT_EQ(Hex(c.record(0)), "80 0C 40 06 00 00 00 00 00 0F 0A 01 20 22 01 00");
    EXPECT_EQ(c.line(0), "0000001  0000  80 0C 40 06 00 00 00 00  00 0F 0A 01 20 22 01 00  \r\n");
    EXPECT_EQ(c.text(), c.line(0));
}

TEST(DncCode, EveryAxisChoice) {
    // X 11, Y 22, Z 33, A 44, B 55; X and Z negative, and B negative in five-axis code.
    const std::string text =
        Program({{.x = "+0011", .y = "+0022", .z = "+0033", .a = "+0044", .b = "+0055", .signs = "52"}});
    const struct {
        const char* name;
        AxisSet axes;
        Axis answer;
        std::uint8_t choice;
        std::uint16_t values[4];
        std::uint8_t signs;  // flags 0x01 X, 0x02 Y, 0x04 Z, 0x08 A
    } cases[] = {
        {"add_X", AxisSet::Three, Axis::X, 0x13, {0, 11, 22, 33}, 0x0A},
        {"add_Y", AxisSet::Three, Axis::Y, 0x23, {11, 0, 22, 33}, 0x09},
        {"add_Z", AxisSet::Three, Axis::Z, 0x33, {11, 22, 0, 33}, 0x09},
        {"add_A", AxisSet::Three, Axis::A, 0x43, {11, 22, 33, 0}, 0x05},
        {"four_axes", AxisSet::Four, Axis::X, 0x04, {11, 22, 33, 44}, 0x05},
        {"remove_X", AxisSet::Five, Axis::X, 0x15, {22, 33, 44, 55}, 0x0A},
        {"remove_Y", AxisSet::Five, Axis::Y, 0x25, {11, 33, 44, 55}, 0x0B},
        {"remove_Z", AxisSet::Five, Axis::Z, 0x35, {11, 22, 44, 55}, 0x09},
        {"remove_A", AxisSet::Five, Axis::A, 0x45, {11, 22, 33, 55}, 0x0D},
        {"remove_B", AxisSet::Five, Axis::B, 0x55, {11, 22, 33, 44}, 0x05},
    };
    for (const auto& c : cases) {
        Scripted q(c.answer);
        const DncCode d = BuildDncCode(text, c.axes, AxisChoice(), &q);
        EXPECT_EQ(d.choice.value(), c.choice) << c.name;
        EXPECT_EQ(q.adds + q.removes, c.axes == AxisSet::Four ? 0 : 1) << c.name;
        ASSERT_EQ(d.recordCount(), 1u) << c.name;
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ(Word(d, 0, a * 2), c.values[a] * 128) << c.name << " axis " << a;
        EXPECT_EQ(d.record(0)[13], 0x20 | c.signs) << c.name;
    }
}

TEST(DncCode, AxisQuestion) {
    const std::string text = Program({{}});
    const struct {
        const char* name;
        AxisChoice remembered;
        AxisSet axes;
        std::optional<Axis> answer;
        std::uint8_t choice;
        int questions;
    } cases[] = {
        {"closed_add_gives_A", {}, AxisSet::Three, std::nullopt, 0x43, 1},
        {"closed_remove_gives_B", {}, AxisSet::Five, std::nullopt, 0x55, 1},
        {"B_cannot_be_added", {}, AxisSet::Three, Axis::B, 0x43, 1},
        {"remembered_is_kept", AxisChoice::Add(Axis::Y), AxisSet::Three, Axis::X, 0x23, 0},
        {"four_axes_never_ask", AxisChoice::Remove(Axis::X), AxisSet::Four, Axis::X, 0x04, 0},
        // A choice made for another axis count is not applied: the question comes again.
        {"three_axis_choice_on_five", AxisChoice::Add(Axis::Y), AxisSet::Five, Axis::Z, 0x35, 1},
        {"five_axis_choice_on_three", AxisChoice::Remove(Axis::B), AxisSet::Three, Axis::X, 0x13, 1},
        {"four_axis_choice_on_three", AxisChoice::FourAxes(), AxisSet::Three, std::nullopt, 0x43, 1},
    };
    for (const auto& c : cases) {
        Scripted q(c.answer);
        const DncCode d = BuildDncCode(text, c.axes, c.remembered, &q);
        EXPECT_EQ(d.choice.value(), c.choice) << c.name;
        EXPECT_EQ(q.adds + q.removes, c.questions) << c.name;
        EXPECT_EQ(d.recordCount(), 1u) << c.name;
    }
    // Without a question object the closed dialog's answer is taken.
    EXPECT_EQ(ResolveAxisChoice({}, AxisSet::Three, nullptr), kDefaultAddChoice);
    EXPECT_EQ(ResolveAxisChoice({}, AxisSet::Five, nullptr), kDefaultRemoveChoice);
    // Stored bytes that are no axis choice read as "not asked".
    for (std::uint8_t v : {0x00, 0x03, 0x14, 0x53, 0x65, 0x06, 0x83})
        EXPECT_FALSE(AxisChoice::FromValue(v).asked()) << int(v);
    for (std::uint8_t v : {0x13, 0x43, 0x04, 0x15, 0x55})
        EXPECT_EQ(AxisChoice::FromValue(v).value(), v) << int(v);
}

TEST(DncCode, TextsWithoutBlocks) {
    // An empty text changes nothing and asks nothing; a text without block lines asks and
    // lists nothing.
    Scripted q(Axis::X);
    const DncCode empty = BuildDncCode("", AxisSet::Three, AxisChoice(), &q);
    EXPECT_EQ(empty.status, DncStatus::Unchanged);
    EXPECT_FALSE(empty.choice.asked());
    EXPECT_EQ(q.adds, 0);
    for (const std::string& text : {std::string(kHeaderLine), std::string("no line end")}) {
        Scripted q2(Axis::Y);
        const DncCode d = BuildDncCode(text, AxisSet::Three, AxisChoice(), &q2);
        EXPECT_EQ(d.status, DncStatus::Done) << text;
        EXPECT_EQ(d.choice.value(), 0x23) << text;
        EXPECT_EQ(q2.adds, 1) << text;
        EXPECT_EQ(d.lineCount(), 0u) << text;
        EXPECT_EQ(d.text(), "") << text;
    }
}

TEST(DncCode, ProductLimit) {
    const struct {
        const char* name;
        BlockFields block;
        bool passes;
    } cases[] = {
        {"exactly_2000_passes", {.x = "+0040", .f = "050"}, true},
        {"2001_fails", {.x = "+0023", .f = "087"}, false},
        {"every_axis_is_checked", {.a = "+0023", .f = "087"}, false},
        {"f1_8_divides_by_1000", {.x = "+9999", .f = "899"}, true},
        {"f1_4_divides_by_100", {.x = "+2020", .f = "499"}, true},
        {"f1_4_not_enough", {.x = "+9999", .f = "499"}, false},
        {"f1_2_divides_by_10", {.x = "+0202", .f = "299"}, true},
        {"f1_2_not_enough", {.x = "+0203", .f = "299"}, false},
        {"f1_6_divides_by_100_then_10", {.x = "+9999", .f = "699"}, true},
        {"f1_7_as_6", {.x = "+9999", .f = "799"}, true},
        {"f1_5_as_4", {.x = "+9999", .f = "599"}, false},
        {"f1_1_divides_nothing", {.x = "+0041", .f = "150"}, false},
    };
    for (const auto& c : cases) {
        const DncCode d = Four(Program({c.block}));
        EXPECT_EQ(d.status, c.passes ? DncStatus::Done : DncStatus::ProductLimit) << c.name;
        EXPECT_EQ(d.recordCount(), c.passes ? 1u : 0u) << c.name;
        EXPECT_EQ(d.failure.has_value(), !c.passes) << c.name;
    }
}

TEST(DncCode, FailureKeepsEarlierBlocks) {
    const DncCode d = Four(Program({{.x = "+0100", .f = "405", .p = "1"},
                                    {.x = "+0001"},
                                    {.y = "+0023", .f = "087", .p = "2"},
                                    {.x = "+0001"}}));
    EXPECT_EQ(d.status, DncStatus::ProductLimit);
    ASSERT_TRUE(d.failure);
    EXPECT_EQ(d.failure->block, 3u);
    ASSERT_EQ(d.lineCount(), 3u);  // two records of block 1, one of block 2
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(d.record(i)[13] & 0x20, 0) << i;  // no last record
    EXPECT_EQ(d.line(2).substr(0, 15), "0000003  0020  ");
    EXPECT_EQ(d.failure->message(),
              "В кадре 3 произведение одной из координат перемещения и частоты отработки\r\n"
              "превышает допустимое число 2000. Дальнейшее преобразование файла невозможно.");
    EXPECT_STREQ(kDncFailureCaption, "Ошибка преобразования в код DNC");
}

TEST(DncCode, ScaleAndDividers) {
    const struct {
        const char* name;
        const char* x;
        const char* z;
        char f1;
        std::uint16_t x16, z16;
        std::uint8_t code, div1, div2;
    } cases[] = {
        {"M99_f8", "+0099", "+0000", '8', 12672, 0, 0x00, 100, 10},
        {"M100_f8", "+0100", "+0000", '8', 3200, 0, 0x20, 100, 1},
        {"M999_f8", "+0999", "+0000", '8', 31968, 0, 0x20, 100, 1},
        {"M1000_f8", "+1000", "+0000", '8', 2000, 0, 0x40, 10, 1},
        {"M_on_another_axis", "+0001", "+0100", '8', 32, 3200, 0x20, 100, 1},
        {"M99_f4", "+0099", "+0000", '4', 12672, 0, 0x00, 100, 1},
        {"M100_f4", "+0100", "+0000", '4', 3200, 0, 0x20, 10, 1},
        {"M1000_f4", "+1000", "+0000", '4', 2000, 0, 0x40, 1, 1},
        {"M99_f2", "+0099", "+0000", '2', 12672, 0, 0x00, 10, 1},
        {"M100_f2", "+0100", "+0000", '2', 3200, 0, 0x20, 1, 1},
        {"M99_f0", "+0099", "+0000", '0', 12672, 0, 0x00, 1, 1},
        {"f6_uses_bit_4_alone", "+0050", "+0000", '6', 6400, 0, 0x00, 100, 1},
        {"f9_uses_bit_8", "+0050", "+0000", '9', 6400, 0, 0x00, 100, 10},
    };
    for (const auto& c : cases) {
        const char f[4] = {c.f1, '1', '0', 0};
        const DncCode d = Four(Program({{.x = c.x, .z = c.z, .f = f}}));
        ASSERT_EQ(d.recordCount(), 1u) << c.name;
        EXPECT_EQ(Word(d, 0, 0), c.x16) << c.name;
        EXPECT_EQ(Word(d, 0, 4), c.z16) << c.name;
        EXPECT_EQ(d.record(0)[9], 10) << c.name;
        EXPECT_EQ(d.record(0)[10], c.div1) << c.name;
        EXPECT_EQ(d.record(0)[11], c.div2) << c.name;
        EXPECT_EQ(d.record(0)[12], c.code) << c.name;
        EXPECT_EQ(d.record(0)[13] & 0x80, (c.f1 - '0') & 1 ? 0x80 : 0) << c.name;
    }
}

TEST(DncCode, RepetitionsFlagsAndOrdinals) {
    // p = 3: four records 0..3; only the last record of the last block is marked 0x20; end
    // mark A gives 0x40 on every record of its block.
    const DncCode d =
        Four(Program({{.x = "+0005", .p = "3", .end = "A"}, {.x = "+0006", .f = "100", .p = "3"}}));
    ASSERT_EQ(d.recordCount(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto r = d.record(i);
        EXPECT_EQ(r[8], i % 4) << i;
        EXPECT_EQ(r[14], i < 4 ? 1 : 2) << i;
        EXPECT_EQ(r[15], 0) << i;
        const std::uint8_t flags = (i < 4 ? 0x40 : 0x80) | (i == 7 ? 0x20 : 0);
        EXPECT_EQ(r[13], flags) << i;
    }
    EXPECT_EQ(d.text().size(), 8 * kDncLineLength);
}

TEST(DncCode, ListingNumbersAndOffsets) {
    // The 17th record is numbered 0000017 at offset 0100.
    const DncCode d = Four(Program({{.p = "9"}, {.p = "9"}}));
    ASSERT_EQ(d.lineCount(), 20u);
    EXPECT_EQ(d.line(16).substr(0, 15), "0000017  0100  ");
    std::string all;
    for (std::size_t i = 0; i < d.lineCount(); ++i) all += d.line(i);
    EXPECT_EQ(d.text(), all);

    // The counter is kept in 16 bits, and the offset with it: the line never grows past 65.
    // 6554 blocks of ten records: 65540 lines.
    std::string text(kHeaderLine);
    for (unsigned n = 1; n <= 6554; ++n) {
        std::string line = test::Block({.number = std::to_string(n), .x = "+0001", .a = "+0000", .p = "9"});
        line[col::kSign2] = '0';
        text += line;
    }
    const DncCode big = Four(text);
    ASSERT_EQ(big.lineCount(), 65540u);
    const struct {
        std::size_t line;
        const char* start;
        const char* tail;  // after the last cell: a blank and the padding blank, or only a blank
    } rows[] = {{4095, "0004096  FFF0  ", "  \r\n"},
                {4096, "0004097  10000  ", " \r\n"},
                {65534, "0065535  FFFE0  ", " \r\n"},
                {65535, "0000000  FFFF0  ", " \r\n"},
                {65536, "0000001  0000  ", "  \r\n"}};
    for (const auto& r : rows) {
        const std::string l = big.line(r.line);
        EXPECT_TRUE(l.starts_with(r.start)) << r.line << ": " << l;
        EXPECT_TRUE(l.ends_with(Hex(big.record(r.line)).substr(45) + r.tail)) << r.line << ": " << l;
        EXPECT_EQ(l.size(), kDncLineLength) << r.line;
    }
    EXPECT_EQ(big.line(65540), "");
}

// The code block by block through the frame functions, as a reference for the pieces.
struct Reference {
    std::vector<std::uint8_t> records;
    std::optional<std::size_t> failure;
};
Reference ReferenceCode(std::string_view text, AxisSet axes, AxisChoice choice) {
    Reference r;
    const BlockLayout layout = LayoutOf(text);
    std::uint8_t frame[kMaxFrameLength], frame4[24];
    for (std::size_t i = 0; layout.hasLead && i < layout.count; ++i) {
        FormFrame(text, layout.BlockStart(i), axes, frame);
        ToFourAxisFrame(frame, axes, choice, frame4);
        if (!AppendDncRecords(frame4, i + 1, i + 1 == layout.count, r.records)) {
            r.failure = i + 1;
            break;
        }
    }
    return r;
}

// The listing of `records` as the printf formats give it: "%7.7u  %4.4X  ", the 16 cells
// "%2.2X " with one more blank after the eighth, padded to 65, CR LF.
std::string ReferenceText(const std::vector<std::uint8_t>& records) {
    std::string t;
    char buf[80];
    for (std::size_t i = 0; i < records.size() / kDncRecordSize; ++i) {
        const auto counter = static_cast<std::uint16_t>(i + 1);
        std::string line(
            buf, static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "%7.7u  %4.4X  ", counter,
                                                        static_cast<std::uint16_t>(counter - 1) * 16u)));
        for (std::size_t b = 0; b < kDncRecordSize; ++b) {
            std::snprintf(buf, sizeof buf, "%2.2X ", records[i * kDncRecordSize + b]);
            line += buf;
            if (b == 7) line += ' ';
        }
        line.resize(std::max<std::size_t>(line.size(), kDncLineLength - 2), ' ');
        t += line + "\r\n";
    }
    return t;
}

// `blocks` generated block lines of five axes. Tame lines have digits, f1 8 or 9 and p 0..3;
// wild lines put arbitrary bytes into the digit, sign, p and end columns (p capped at 'F'), and
// f1 '>' (14: divided by a million) so that they pass the limit.
std::string Generated(std::size_t blocks, bool wild, unsigned seed) {
    std::mt19937 rng(seed);
    std::string t(kHeaderLine);
    t.reserve(t.size() + blocks * kBlockLineLength);
    const std::size_t cols[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    for (std::size_t i = 0; i < blocks; ++i) {
        std::string l = test::Renumbered(std::string(kLineTemplate), static_cast<unsigned>(i + 1));
        for (std::size_t c : cols) {
            l[c] = rng() & 1 ? '-' : '+';
            for (std::size_t d = 1; d <= 4; ++d) l[c + d] = static_cast<char>('0' + rng() % 10);
        }
        l[col::kSign1] = static_cast<char>('0' + rng() % 8);
        l[col::kSign2] = static_cast<char>('0' + rng() % 4);
        l[col::kF] = static_cast<char>('8' + rng() % 2);
        l[col::kF + 1] = static_cast<char>('0' + rng() % 10);
        l[col::kF + 2] = static_cast<char>('0' + rng() % 10);
        l[col::kP] = static_cast<char>('0' + rng() % 4);
        l[col::kEnd] = rng() % 8 ? 'K' : 'A';
        if (wild && rng() % 3 == 0) {
            for (std::size_t c : cols)
                for (std::size_t d = 1; d <= 4; ++d) l[c + d] = static_cast<char>(rng());
            l[col::kSign1] = static_cast<char>(rng());
            l[col::kSign2] = static_cast<char>(rng());
            l[col::kF] = '>';
            l[col::kF + 1] = static_cast<char>(rng());
            l[col::kF + 2] = static_cast<char>(rng());
            l[col::kP] = static_cast<char>('0' + rng() % 23);
            l[col::kEnd] = static_cast<char>(rng());
        }
        l[col::kK] = CheckDigit(l);
        t += l;
    }
    return t;
}

// Block i (from 0) of a generated text made to fail the limit: X 9999 at frequency 99, not divided.
void MakeFail(std::string& t, std::size_t i) {
    const std::size_t at = kHeaderLine.size() + i * kBlockLineLength;
    t.replace(at + col::kX + 1, 4, "9999");
    t.replace(at + col::kF, 3, "199");
}

// Whatever the number of pieces, the code is the reference code: the same records, the same
// stop at the first failing block and the same listing.
TEST(DncCode, PiecesGiveTheReferenceCode) {
    const struct {
        const char* name;
        AxisSet axes;
        AxisChoice choice;
        std::size_t blocks;
        bool wild;
        std::vector<std::size_t> failing;  // blocks (from 0) made to fail
        std::size_t cut;                   // bytes taken off the end of the text
    } cases[] = {
        {"four_axes", AxisSet::Four, AxisChoice::FourAxes(), 3000, false, {}, 0},
        {"three_axes_add_Y", AxisSet::Three, AxisChoice::Add(Axis::Y), 3000, false, {}, 0},
        {"three_axes_add_A", AxisSet::Three, AxisChoice::Add(Axis::A), 3000, true, {}, 0},
        {"five_axes_remove_X", AxisSet::Five, AxisChoice::Remove(Axis::X), 3000, true, {}, 0},
        {"five_axes_remove_B", AxisSet::Five, AxisChoice::Remove(Axis::B), 3000, false, {}, 0},
        {"wild_bytes_four_axes", AxisSet::Four, AxisChoice::FourAxes(), 3000, true, {}, 0},
        {"failure_near_the_end", AxisSet::Four, AxisChoice::FourAxes(), 3000, false, {2990}, 0},
        {"first_failure_wins", AxisSet::Four, AxisChoice::FourAxes(), 3000, true, {2500, 1200, 10}, 0},
        {"last_block_fails", AxisSet::Five, AxisChoice::Remove(Axis::Z), 3000, false, {2999}, 0},
        {"first_block_fails", AxisSet::Three, AxisChoice::Add(Axis::X), 3000, false, {0, 2000}, 0},
        {"text_ends_inside_the_last_block", AxisSet::Four, AxisChoice::FourAxes(), 3000, true, {}, 20},
        {"text_ends_after_the_line_end", AxisSet::Five, AxisChoice::Remove(Axis::A), 3000, false, {}, 70},
        {"fewer_blocks_than_pieces", AxisSet::Four, AxisChoice::FourAxes(), 2, false, {}, 0},
        {"early_failure_stops_later_pieces", AxisSet::Four, AxisChoice::FourAxes(), 30'000, false, {100}, 0},
    };
    for (const auto& c : cases) {
        std::string text = Generated(c.blocks, c.wild, 7);
        for (std::size_t i : c.failing) MakeFail(text, i);
        text.resize(text.size() - c.cut);
        const Reference ref = ReferenceCode(text, c.axes, c.choice);
        const std::string refText = ReferenceText(ref.records);
        for (std::size_t pieces : {1, 2, 3, 7}) {
            const DncCode d = BuildDncCodeInPieces(text, c.axes, c.choice, nullptr, pieces);
            const DncRecords records = d.RecordsInPieces(pieces);
            EXPECT_TRUE(std::equal(records.begin(), records.end(), ref.records.begin(), ref.records.end()))
                << c.name << " in " << pieces << " pieces";
            EXPECT_EQ(d.status, ref.failure ? DncStatus::ProductLimit : DncStatus::Done) << c.name << pieces;
            EXPECT_EQ(d.failure ? std::optional(d.failure->block) : std::nullopt, ref.failure)
                << c.name << pieces;
            EXPECT_EQ(d.blockCount(), ref.failure ? *ref.failure - 1 : LayoutOf(text).count) << c.name;
            EXPECT_TRUE(d.TextInPieces(pieces) == refText) << c.name << " in " << pieces << " pieces";
        }
    }
}

// Every line and record of the code, each formed on its own, and the block of every record and
// the first record of every block, against the reference records.
TEST(DncCode, LinesAndRecordsOneByOne) {
    const struct {
        const char* name;
        std::size_t blocks;
        bool wild;  // p up to 22: blocks of up to 23 records, several in one chunk of blocks
        std::size_t cut;
    } cases[] = {
        {"tame", 5000, false, 0},
        {"wild", 5000, true, 0},
        {"last_block_cut_short", 300, true, 33},
        {"one_block", 1, false, 0},
    };
    for (const auto& c : cases) {
        std::string text = Generated(c.blocks, c.wild, 3);
        text[text.size() - kBlockLineLength + col::kP] = '3';  // the end flag on the last of four
        text.resize(text.size() - c.cut);
        const DncCode d = Four(text);
        const Reference ref = ReferenceCode(text, AxisSet::Four, AxisChoice::FourAxes());
        const std::string refText = ReferenceText(ref.records);
        ASSERT_EQ(d.lineCount(), ref.records.size() / kDncRecordSize) << c.name;
        ASSERT_EQ(d.widestLine(), kDncLineLength - 2) << c.name;
        std::size_t block = 0;
        for (std::size_t i = 0; i < d.lineCount(); ++i) {
            const std::uint8_t* rec = ref.records.data() + i * kDncRecordSize;
            if (i > 0 && rec[8] == 0) ++block;
            ASSERT_EQ(d.line(i), refText.substr(i * kDncLineLength, kDncLineLength))
                << c.name << " line " << i;
            ASSERT_TRUE(std::ranges::equal(d.record(i), std::span(rec, kDncRecordSize)))
                << c.name << " record " << i;
            ASSERT_EQ(d.BlockOfRecord(i), block) << c.name << " record " << i;
            if (rec[8] == 0) {
                ASSERT_EQ(d.FirstRecordOf(block), i) << c.name << " block " << block;
                std::size_t n = 1;  // the records up to the next block's first
                while (i + n < d.lineCount() && rec[n * kDncRecordSize + 8] != 0) ++n;
                ASSERT_EQ(d.RecordCountOf(block), n) << c.name << " block " << block;
            }
        }
        EXPECT_EQ(d.FirstRecordOf(d.blockCount()), d.recordCount()) << c.name;
        EXPECT_EQ(d.line(d.lineCount()), "") << c.name;
    }
}

// The listing of a large code: the whole text is its lines one after another, across the
// five-digit offsets from line 4097 and the counter's wrap at 65536, however it is cut: a
// piece may start inside a block's records and at any counter.
TEST(DncCode, WholeTextIsItsLines) {
    std::string text = Generated(40'000, true, 11);
    MakeFail(text, 39'000);
    const DncCode d = BuildDncCode(text, AxisSet::Five, AxisChoice::Remove(Axis::Y), nullptr);
    ASSERT_GT(d.lineCount(), 70'000u);
    std::string lines;
    for (std::size_t i = 0; i < d.lineCount(); ++i) d.AppendLine(i, lines);
    EXPECT_TRUE(d.text() == lines);
    for (std::size_t pieces : {1, 2, 3, 7})
        EXPECT_TRUE(d.TextInPieces(pieces) == lines) << pieces << " pieces";
}

// A program large enough to be cut on a machine with several cores gives the same code on one
// thread.
TEST(DncCode, OneThreadAndSeveralAgree) {
    std::string text = Generated(130'000, true, 5);  // about 9 MB
    MakeFail(text, 1'000);
    MakeFail(text, 100'000);
    detail::SetMaxPieces(1);
    const DncCode one = BuildDncCode(text, AxisSet::Four, AxisChoice(), nullptr);
    detail::SetMaxPieces(0);
    const DncCode several = BuildDncCode(text, AxisSet::Four, AxisChoice(), nullptr);
    EXPECT_TRUE(one.Records() == several.Records());
    EXPECT_TRUE(one.text() == several.text());
    ASSERT_TRUE(one.failure && several.failure);
    EXPECT_EQ(one.failure->block, 1'001u);
    EXPECT_EQ(several.failure->block, 1'001u);
    const Reference ref = ReferenceCode(text, AxisSet::Four, AxisChoice::FourAxes());
    const DncRecords records = one.Records();
    EXPECT_TRUE(std::equal(records.begin(), records.end(), ref.records.begin(), ref.records.end()));
}

}  // namespace
