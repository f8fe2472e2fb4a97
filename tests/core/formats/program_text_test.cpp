/*
 * Tests ReadProgramText, which turns a program into seventy-byte block lines under a fixed header
 * line. The program may be in that layout, in loosely spaced columns, or written as digit text. It
 * reports axes.a for programs of four or five axes and axes.b for five only, and a failed reading
 * gives an empty optional. CheckDigit is checked on worked lines. The fast reader must agree with
 * detail::ReadProgramTextScanned on lines that differ in one column, with wide compares both on
 * and off.
 */
#include "core/formats/program_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/formats/line_sink.h"
#include "core/formats/program_text_detail.h"

using namespace vektrum;

namespace {

std::string Header() { return std::string(kHeaderLine); }

struct CheckCase {
    const char* name;
    std::string line;
    char k;
};

// Neither the block number at the start nor the mark at the end changes the digit, and a line cut
// short after its first number still gets one.
TEST(CheckDigit, WorkedExamples) {
    const CheckCase cases[] = {
        {"four_axes_y_negative", "1       +0012   -0003   +0100   +0000           20   205   0   0   K", '4'},
        {"three_axes_end_mark_a", "1       -1234   +0000   +0567                   1    090   3   0   A",
         '9'},
        {"default_line", std::string(kDefaultBlockLine), '0'},
        {"block_number_and_k_do_not_count",
         "99999999+0000   +0000   +0000   +0000   +0000   00   000   0   9   K", '0'},
        {"short_line", "1       +0001", '9'},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckDigit(c.line), c.k) << c.name;
}

struct ReadCase {
    const char* name;
    std::string input;
    std::string expected;  // empty: the reading fails
    // a and b are the axes flags the result must report.
    bool a = false, b = false;
};

// Block lines in the canonical layout, with the check digit at zero-based column 63, the end mark
// at 67, and CR LF at 68 and 69.
const std::string kThreeAxisA = "1       -1234   +0000   +0567                   1    090   3   9   A\r\n";
const std::string kFourAxis = "1       +0012   -0003   +0100   +0000           20   205   0   4   K\r\n";
const std::string kFiveAxis = "1       +0001   +0002   +0003   +0004   -0005   02   000   0   3   K\r\n";

TEST(ReadProgramText, Cases) {
    // Any first line that is not a block is replaced by the header, and a first line that is a
    // block gets the header in front. Loose spacing is laid out again, marks become upper case,
    // blocks are numbered from 1 and a wrong check digit is replaced. A trailing blank line, a
    // high byte, a missing line feed, empty input or a missing mark make the reading fail.
    const ReadCase cases[] = {
        {"own_form_three_axes", Header() + kThreeAxisA, Header() + kThreeAxisA},
        {"own_form_four_axes", Header() + kFourAxis, Header() + kFourAxis, true, false},
        {"own_form_five_axes", Header() + kFiveAxis, Header() + kFiveAxis, true, true},
        {"any_header_replaced", "Programm Nr. 7 (Stahl)\r\n" + kFourAxis, Header() + kFourAxis, true},
        {"first_line_is_a_block", kFourAxis, Header() + kFourAxis, true},
        {"lower_case_end_marks",
         Header() + "1 +0012 -0003 +0100 +0000 20 205 0 4 k\r\n2 -1234 +0000 +0567 1 090 3 9 a\r\n",
         Header() + kFourAxis + "2       -1234   +0000   +0567                   1    090   3   9   A\r\n",
         true},
        {"wrong_k_and_numbers_corrected",
         Header() + "7       +0012   -0003   +0100   +0000           20   205   0   7   K\r\n",
         Header() + kFourAxis, true},
        {"trailing_blank_line_fails", Header() + kFourAxis + "\r\n", ""},
        {"cyrillic_after_first_lf_fails", Header() + kFourAxis + "\xc0", ""},
        {"no_lf_fails", "1       +0012   -0003   +0100", ""},
        {"empty_fails", "", ""},
        {"missing_end_mark_fails", Header() + "1 +0012 -0003 +0100 20 205 0 4\r\n", ""},
        {"letter_in_digit_column_carried", Header() + "1 +00K2 +0000 +0000 0 000 0 0 K\r\n",
         Header() + "1       +00K2   +0000   +0000                   0    000   0   8   K\r\n"},
        // Digit text: code frames written as digits.
        {"digit_text_three_axes_18_digits", "123400000567109030\r\n",
         Header() + "1       -1234   +0000   +0567                   1    090   3   9   K\r\n"},
        {"digit_text_short_line_skipped", "\r\n12345\r\n123400000567109030\r\n",
         Header() + "1       -1234   +0000   +0567                   1    090   3   9   K\r\n"},
        {"digit_text_four_axes_b_bit", "00120003010000002220500\r\n",
         Header() + "1       +0012   -0003   +0100   +0000   -       22   205   0   2   K\r\n", true},
        {"digit_text_five_axes_27_digits", "000100020003000400050200000\r\n",
         Header() + "1       +0001   +0002   +0003   +0004   -0005   02   000   0   3   K\r\n", true, true},
    };
    // An empty expected text marks a case whose reading must fail, so only presence is checked.
    for (const auto& c : cases) {
        auto r = ReadProgramText(std::string_view(c.input));
        if (c.expected.empty()) {
            EXPECT_FALSE(r.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.name;
        EXPECT_EQ(r->text, c.expected) << c.name;
        EXPECT_EQ(r->axes.a, c.a) << c.name;
        EXPECT_EQ(r->axes.b, c.b) << c.name;
    }
}

TEST(ReadProgramText, EveryBlockLineIsSeventyCharacters) {
    std::string in = Header();
    // Three-, four- and five-axis lines in turn, 50 blocks in all.
    for (int i = 0; i < 50; ++i) in += (i % 3 == 0 ? kThreeAxisA : i % 3 == 1 ? kFourAxis : kFiveAxis);
    auto r = ReadProgramText(std::string_view(in));
    ASSERT_TRUE(r);
    // After the header, the text splits into whole lines of kBlockLineLength bytes, each ending in
    // CR LF.
    ASSERT_EQ((r->text.size() - kHeaderLine.size()) % kBlockLineLength, 0u);
    for (std::size_t p = kHeaderLine.size(); p < r->text.size(); p += kBlockLineLength)
        EXPECT_EQ(r->text.substr(p + 68, 2), "\r\n");
    // The last of the 50 blocks is numbered 50, left-aligned in its eight number columns.
    EXPECT_EQ(r->text.substr(r->text.size() - 70, 8), "50      ");
}

// Lines in the program's own layout are read by a shortcut; lines that differ from it in
// one column are scanned. Both must give what the scan gives.
TEST(ReadProgramText, ShortcutAgreesWithTheScan) {
    const std::string four = kFourAxis, five = kFiveAxis, three = kThreeAxisA;
    // Copies a line with one column changed, so each case leaves the canonical layout in one place
    // only.
    auto with = [](std::string line, std::size_t col, char c) {
        line[col] = c;
        return line;
    };
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"canonical_mix", three + four + five},
        {"sign_in_number_columns", with(four, 3, '-') + four},
        {"blank_sign_digit_three_axes", with(three, 48, ' ') + four},
        {"digit_in_gap_before_f", with(four, 51, '7') + four},
        {"lower_case_marks", with(four, 67, 'k') + with(three, 67, 'a')},
        {"sign_in_b_of_four_axis_line", with(four, 40, '-') + four},
        {"nul_in_separator", with(five, 14, '\0') + five},
        {"missing_cr", with(four, 68, ' ') + four},
        {"last_line_without_lf", four + four.substr(0, 69)},
        {"extra_blank_line", four + "\r\n"},
        {"extra_line_between", four + "\r\n" + four},
        // The bytes are checked chunk by chunk while reading: a wrong byte far in fails too.
        {"bad_byte_past_the_first_chunk",
         [&] {
             std::string t;
             for (int i = 0; i < 2000; ++i) t += four;
             t[1500 * kBlockLineLength + 20] = '\xC0';
             return t;
         }()},
        {"bad_byte_after_the_last_block",
         [&] {
             std::string t;
             for (int i = 0; i < 2000; ++i) t += four;
             return t + "\xC0";
         }()},
        {"other_byte_in_a_digit_column", with(four, 10, '\xC0') + four},
        {"nul_and_blank_in_digit_columns", with(with(four, 10, '\0'), 18, ' ') + five},
        {"letter_in_f", with(five, 54, 'K') + five},
        {"number_column_holds_a_mark", with(four, 2, 'A') + four},
        {"no_mark", with(four, 67, ' ') + four},
        // Long runs of one axis count, and a line laid out otherwise inside a run; large
        // enough that the output takes more than a few huge pages.
        {"runs_of_one_axis_count",
         [&] {
             std::string t;
             for (int i = 0; i < 90000; ++i)
                 t += i == 52345 ? with(five, 45, '-') : i < 30000 ? five : i < 60001 ? three : four;
             return t;
         }()},
        {"run_ends_in_a_line_of_other_signs", with(four, 32, ' ') + four + with(five, 40, '3') + five},
        {"block_numbers_carry",
         [&] {
             std::string t;
             // Alternating four- and five-axis lines, with a three-axis line at 700 that has
             // column 20 blanked. Over 1200 blocks the numbers carry into two, three and four
             // digits.
             for (int i = 0; i < 1200; ++i) t += i == 700 ? with(three, 20, ' ') : i % 2 ? four : five;
             return t;
         }()},
    };
    // Each case runs with wide compares on and off, and with and without the header line. The fast
    // result must match the scanned one in presence, text and both axis flags.
    for (bool wide : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(wide ? "wide compares" : "plain compares");
            detail::SetWideCompares(wide);
            for (const std::string& header : {Header(), std::string()}) {
                const std::string in = header + c.body;
                auto fast = ReadProgramText(std::string_view(in));
                auto scanned = detail::ReadProgramTextScanned(in);
                ASSERT_EQ(fast.has_value(), scanned.has_value()) << c.name;
                // Cases named bad_byte must also fail, so the two readers cannot agree by both
                // accepting them.
                if (std::string_view(c.name).rfind("bad_byte", 0) == 0) {
                    EXPECT_FALSE(fast) << c.name;
                }
                if (!fast) continue;
                EXPECT_EQ(fast->text, scanned->text) << c.name;
                EXPECT_EQ(fast->axes.a, scanned->axes.a) << c.name;
                EXPECT_EQ(fast->axes.b, scanned->axes.b) << c.name;
            }
        }
    // Wide compares are switched back on so the setting does not carry into later tests.
    detail::SetWideCompares(true);
}

}  // namespace
