/*
 * Tests ChangeSigns, which rewrites a whole program text in place. It flips the chosen axes' signs
 * by each block's sign digits, writes the new k column, and puts kHeader in place of the first
 * line. The panel's AxisSet limits which axes may change: A only from four axes up, B only with
 * five. Each test builds the text as kHeader plus sample block lines and compares the whole
 * result.
 */
#include "core/document/sign_change.h"

#include <gtest/gtest.h>

#include <string>

using namespace vektrum;

namespace {

const std::string kHeader(kHeaderLine);
// Four-axis example: X +0012, Y -0003, Z +0100, A +0000, signs 20, f 205, p 0, k 4.
const std::string kFour = "1       +0012   -0003   +0100   +0000           20   205   0   4   K\r\n";
// Five axes: A -0004 (bit 0 of the second digit), B +0005.
const std::string kFive = "2       +0001   +0000   +0003   -0004   +0005   01   000   0   6   K\r\n";
// Three axes.
const std::string kThree = "3       -1234   +0000   +0567                   1    090   3   9   A\r\n";

// In kFour, X is bit 0 and Y is bit 1 of the first sign digit. Flipping X turns 20 into 30 and k 4
// into 3. Flipping Y turns 20 into 00 and k into 6. The sign character is rewritten from the
// digit, so a stray '-' before X still yields 30.
TEST(ChangeSigns, FlipsByTheSignDigitAndRecomputesK) {
    struct Case {
        const char* name;
        SignFlags flags;
        AxisSet axes;
        std::string in, out;
    } cases[] = {
        {"x_positive_becomes_negative",
         {.x = true},
         AxisSet::Four,
         kFour,
         "1       -0012   -0003   +0100   +0000           30   205   0   3   K\r\n"},
        {"y_negative_becomes_positive",
         {.y = true},
         AxisSet::Four,
         kFour,
         "1       +0012   +0003   +0100   +0000           00   205   0   6   K\r\n"},
        {"zero_stays_positive", {.a = true}, AxisSet::Four, kFour, kFour},
        {"a_and_b_with_five_axes",
         {.a = true, .b = true},
         AxisSet::Five,
         kFive,
         "2       +0001   +0000   +0003   +0004   -0005   02   000   0   5   K\r\n"},
        {"a_not_changed_while_panel_has_no_a", {.a = true, .b = true}, AxisSet::Three, kFive, kFive},
        {"b_not_changed_while_panel_has_four_axes", {.b = true}, AxisSet::Four, kFive, kFive},
        {"blank_a_of_three_axis_line_left_alone",
         {.x = true, .a = true},
         AxisSet::Five,
         kThree,
         "3       +1234   +0000   +0567                   0    090   3   0   A\r\n"},
        {"sign_character_disagreeing_goes_by_digit",
         {.x = true},
         AxisSet::Four,
         "1       -0012   -0003   +0100   +0000           20   205   0   4   K\r\n",
         "1       -0012   -0003   +0100   +0000           30   205   0   3   K\r\n"},
    };
    for (const auto& c : cases) {
        // The leading kHeader means the first-line replacement changes nothing, so only the block
        // line can differ.
        std::string text = kHeader + c.in;
        ChangeSigns(text, c.flags, c.axes);
        EXPECT_EQ(text, kHeader + c.out) << c.name;
    }
}

TEST(ChangeSigns, TwiceGivesTheTextBack) {
    const std::string original = kHeader + kFour + kFive + kThree;
    std::string text = original;
    // Flipping every axis twice must restore all three lines, including kThree's blank A and B
    // columns.
    const SignFlags all{true, true, true, true, true};
    EXPECT_TRUE(ChangeSigns(text, all, AxisSet::Five));
    EXPECT_NE(text, original);
    ChangeSigns(text, all, AxisSet::Five);
    EXPECT_EQ(text, original);
}

TEST(ChangeSigns, ReplacesTheFirstLineAndDropsAnUnterminatedLast) {
    // Even with no flags set, the foreign header is replaced and the unterminated "1       +0012"
    // is dropped, and the call returns true.
    std::string text = "my own header\r\n" + kFour + "1       +0012";
    EXPECT_TRUE(ChangeSigns(text, SignFlags{}, AxisSet::Four));
    EXPECT_EQ(text, kHeader + kFour);
}

// Lines too short for the columns are left as they are (no write past their line end).
TEST(ChangeSigns, ShortLinesAreNotWrittenOver) {
    const std::string original = kHeader + "\r\n" + "1       +0012\r\n" + kFour;
    std::string text = original;
    ChangeSigns(text, SignFlags{true, true, true, true, true}, AxisSet::Five);
    // The 17 bytes are the empty line (2) plus "1       +0012\r\n" (15); neither may change, and
    // the length stays the same.
    EXPECT_EQ(text.substr(0, kHeader.size() + 17), original.substr(0, kHeader.size() + 17));
    EXPECT_EQ(text.size(), original.size());
}

TEST(ChangeSigns, TextWithoutLineEndIsLeftAlone) {
    std::string text = "1       +0012";
    // With no line end at all, even the header is not written.
    EXPECT_FALSE(ChangeSigns(text, SignFlags{.x = true}, AxisSet::Four));
    EXPECT_EQ(text, "1       +0012");
}

}  // namespace
