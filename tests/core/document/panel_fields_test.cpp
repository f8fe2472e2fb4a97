/*
 * Tests the editing panel's state, where PanelState holds a text and a check box for each
 * PanelField. Free functions react to typing (FilterCoordinate, CoordinateChanged,
 * DigitFieldChanged, EndMarkChanged) and to box clicks (ClickA, ClickB, ClickOther), keeping the
 * sign digits and the check digit K in step with the fields. BuildLine turns the fields into one
 * fixed-column block line, and FillFromLine reads such a line back, so the two round-trip. Click
 * handlers are called after the box has already been toggled and either accept or undo the change.
 * A and B refuse changes while the program has block lines.
 */
#include "core/document/panel_fields.h"

#include <gtest/gtest.h>

#include <string>

using namespace vektrum;

namespace {

using F = PanelField;

// (Moves a new string in; assigning a literal right after StartPanelState() trips a false
// -Wrestrict warning of GCC 12.)
void Set(PanelState& s, F f, const char* text) { s.Field(f) = std::string(text); }

// A sign is kept only at position 0, with at most four digits after it, and everything else is
// dropped. The caret moves back by the characters removed before it: "12a3" with the caret at 3
// loses 'a', and the caret goes to 2. changed is false when nothing was dropped.
TEST(FilterCoordinate, KeepsDigitsAndALeadingSign) {
    struct Case {
        const char* name;
        const char* in;
        std::size_t caret;
        const char* out;
        std::size_t caretAfter;
        bool changed;
    } cases[] = {
        {"letter_between_digits_removed_caret_stays", "12a3", 3, "123", 2, true},
        {"five_digits_cut_to_four", "12345", 5, "1234", 4, true},
        {"sign_and_four_digits_stay", "-1234", 5, "-1234", 5, false},
        {"plus_sign_stays", "+7", 2, "+7", 2, false},
        {"sign_after_first_position_removed", "1-2", 2, "12", 1, true},
        {"second_sign_removed", "--5", 2, "-5", 1, true},
        {"blanks_removed_sign_moved_up_stays", "  +12", 5, "+12", 0, true},
        {"letter_typed_before_sign_removed_sign_stays", "x-5", 1, "-5", 0, true},
        {"cyrillic_bytes_removed", "1\xD0\x99", 3, "1", 1, true},
        {"empty_stays_empty", "", 0, "", 0, false},
    };
    for (const auto& c : cases) {
        const FilteredText r = FilterCoordinate(c.in, c.caret);
        EXPECT_EQ(r.text, c.out) << c.name;
        EXPECT_EQ(r.caret, c.caretAfter) << c.name;
        EXPECT_EQ(r.changed, c.changed) << c.name;
    }
}

// Returns the start state with the five coordinate texts set and the check boxes left as
// StartPanelState makes them.
PanelState Fields(const char* x, const char* y, const char* z, const char* a = "", const char* b = "") {
    PanelState s = StartPanelState();
    Set(s, F::X, x);
    Set(s, F::Y, y);
    Set(s, F::Z, z);
    Set(s, F::A, a);
    Set(s, F::B, b);
    return s;
}

// The first digit adds X 1, Y 2 and Z 4 for each minus, so -1 and -3 give 5. With A checked, a
// second digit follows with A 1 and B 2: -4 gives 1, and B's -5 adds 2 for a total of 3, even
// though B's box is unchecked.
TEST(SignDigits, FromTheCoordinateSigns) {
    PanelState s = Fields("-1", "2", "-3", "-4", "5");
    EXPECT_EQ(SignDigits(s), "5");
    s.Check(F::A) = true;
    EXPECT_EQ(SignDigits(s), "51");
    Set(s, F::B, "-5");
    EXPECT_EQ(SignDigits(s), "53");
}

// The four-axis example block: X 12, Y -3, Z 100, A checked and empty, f 205, p 0.
TEST(PanelFields, FourAxisExampleLine) {
    PanelState s = StartPanelState();
    s.Check(F::A) = true;
    ASSERT_EQ(ClickA(s, false), ClickOutcome::Changed);
    EXPECT_EQ(s.Field(F::Signs), "00");
    Set(s, F::X, "12");
    CoordinateChanged(s, F::X, 2);
    Set(s, F::Y, "-3");
    CoordinateChanged(s, F::Y, 2);
    Set(s, F::Z, "100");
    CoordinateChanged(s, F::Z, 3);
    Set(s, F::F, "205");
    DigitFieldChanged(s);
    EXPECT_EQ(s.Field(F::Signs), "20");
    EXPECT_EQ(s.Field(F::K), "4");
    EXPECT_EQ(BuildLine(s), "        +0012   -0003   +0100   +0000           20   205   0   4   K\r\n");
}

// Field texts are written as they stand. Coordinates are padded to a sign and four digits: an
// empty field gives +0000, and "-" alone gives -0000. F is padded to three digits. The sign digits
// are not recomputed from the coordinates, so the second case keeps "0" even with X and Z
// negative. An empty K is written as 0, an empty end mark as K, and a single sign digit with A
// checked is right-aligned as "01". A and B columns appear only when A is checked.
TEST(BuildLine, FieldTextsIntoColumns) {
    struct Case {
        const char* name;
        PanelState state;
        const char* line;
    } cases[] = {
        {"start_state_three_axes", StartPanelState(),
         "        +0000   +0000   +0000                   0    000   0   0   K\r\n"},
        {"signs_right_alignment_and_five_characters", Fields("-3", "12", "-", "+1234", "9"),
         "        -0003   +0012   -0000                   0    000   0   0   K\r\n"},
        {"five_axes",
         [] {
             PanelState s = Fields("1", "+2", "3", "-4", "-5");
             s.Check(F::A) = s.Check(F::B) = true;
             Set(s, F::Signs, "03");
             Set(s, F::F, "7");
             Set(s, F::P, "2");
             Set(s, F::K, "");
             Set(s, F::End, "A");
             return s;
         }(),
         "        +0001   +0002   +0003   -0004   -0005   03   007   2   0   A\r\n"},
        {"a_checked_one_sign_digit_goes_to_column_49",
         [] {
             PanelState s = StartPanelState();
             s.Check(F::A) = true;
             Set(s, F::Signs, "1");
             Set(s, F::F, "12");
             Set(s, F::End, "");
             return s;
         }(),
         "        +0000   +0000   +0000   +0000           01   012   0   0   K\r\n"},
        {"b_without_a_is_not_built",
         [] {
             PanelState s = Fields("", "", "", "1", "2");
             s.Check(F::B) = true;
             return s;
         }(),
         "        +0000   +0000   +0000                   0    000   0   0   K\r\n"},
    };
    for (const auto& c : cases) {
        const std::string line = BuildLine(c.state);
        EXPECT_EQ(line, c.line) << c.name;
        // Every built line has the full block length, CR LF included.
        EXPECT_EQ(line.size(), kBlockLineLength) << c.name;
    }
}

// Unchecking A empties A and B, unchecks B, drops the second sign digit, recomputes K, and limits
// Signs to one character again.
TEST(ClickA, UncheckingClearsAAndBAndShortensTheSignDigits) {
    PanelState s = Fields("1", "2", "3", "-4", "-5");
    s.Check(F::A) = s.Check(F::B) = true;
    Set(s, F::Signs, "03");
    UpdateCheckDigit(s);
    s.Check(F::A) = false;  // the click
    EXPECT_EQ(ClickA(s, false), ClickOutcome::Changed);
    EXPECT_EQ(s.Field(F::A), "");
    EXPECT_EQ(s.Field(F::B), "");
    EXPECT_FALSE(s.Check(F::B));
    EXPECT_EQ(s.Field(F::Signs), "0");
    EXPECT_EQ(s.Field(F::K), "4");
    EXPECT_FALSE(FieldEditable(s, F::A));
    EXPECT_FALSE(FieldEditable(s, F::B));
    EXPECT_EQ(FieldMaxLength(s, F::Signs), 1);
}

// With block lines present (second argument true), the click is undone and the whole state,
// including the box, returns to what it was before the toggle.
TEST(ClickA, LockedWhileTheProgramHasBlocks) {
    for (const bool before : {false, true}) {
        PanelState s = StartPanelState();
        s.Check(F::A) = before;
        const PanelState original = s;
        s.Check(F::A) = !before;
        EXPECT_EQ(ClickA(s, true), ClickOutcome::Undone);
        EXPECT_EQ(s, original) << "A was " << before;
    }
}

// B can be checked only while A is checked and no block lines exist, and an undone click unchecks
// B again. Unchecking B empties it, and its bit leaves the second sign digit, so "02" becomes "00"
// and K becomes 0.
TEST(ClickB, NeedsAAndIsLockedLikeA) {
    PanelState s = StartPanelState();
    s.Check(F::B) = true;
    EXPECT_EQ(ClickB(s, false), ClickOutcome::Undone) << "B without A";
    EXPECT_FALSE(s.Check(F::B));

    s.Check(F::A) = true;
    s.Check(F::B) = true;
    EXPECT_EQ(ClickB(s, true), ClickOutcome::Undone) << "locked";
    EXPECT_FALSE(s.Check(F::B));

    s.Check(F::B) = true;
    EXPECT_EQ(ClickB(s, false), ClickOutcome::Changed);
    EXPECT_TRUE(FieldEditable(s, F::B));
    Set(s, F::B, "-7");
    CoordinateChanged(s, F::B, 2);
    EXPECT_EQ(s.Field(F::Signs), "02");
    s.Check(F::B) = false;
    EXPECT_EQ(ClickB(s, false), ClickOutcome::Changed);
    EXPECT_EQ(s.Field(F::B), "");
    EXPECT_EQ(s.Field(F::Signs), "00") << "sign digit follows the emptied field";
    EXPECT_EQ(s.Field(F::K), "0");
}

// Unchecking P resets it to "0" and locks it, and unchecking End resets it to "K". The boxes of X,
// Y, Z, Signs, F and K cannot stay unchecked, because ClickOther checks them again.
TEST(ClickOther, PEndMarkAndTheFixedBoxes) {
    PanelState s = StartPanelState();
    Set(s, F::P, "7");
    Set(s, F::End, "A");
    s.Check(F::P) = false;
    ClickOther(s, F::P);
    EXPECT_EQ(s.Field(F::P), "0");
    EXPECT_EQ(s.Field(F::K), "0");
    EXPECT_FALSE(FieldEditable(s, F::P));
    s.Check(F::End) = false;
    ClickOther(s, F::End);
    EXPECT_EQ(s.Field(F::End), "K");
    EXPECT_FALSE(FieldEditable(s, F::End));
    for (F box : {F::X, F::Y, F::Z, F::Signs, F::F, F::K}) {
        s.Check(box) = false;
        ClickOther(s, box);
        EXPECT_TRUE(s.Check(box)) << CheckId(box);
    }
}

// Only k and a are accepted, and both are upper-cased. Any other text, including non-ASCII bytes,
// empties the field.
TEST(EndMarkChanged, UpperCaseKOrAOrNothing) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"k", "K"}, {"a", "A"}, {"K", "K"}, {"x", ""}, {"\xD0\x9A", ""}, {"", ""}};
    for (const auto& c : cases) {
        PanelState s = StartPanelState();
        Set(s, F::End, c.in);
        EndMarkChanged(s);
        EXPECT_EQ(s.Field(F::End), c.out) << c.in;
    }
}

// Fields are read from their columns. A is read only because its box is checked, and B is not read
// while its box is unchecked. Signs takes two digits because A is checked.
TEST(FillFromLine, FieldsFromColumns) {
    PanelState s = StartPanelState();
    s.Check(F::A) = true;
    FillFromLine(s, kDefaultBlockLine);
    EXPECT_EQ(s.Field(F::X), "+0000");
    EXPECT_EQ(s.Field(F::A), "+0000");
    EXPECT_EQ(s.Field(F::B), "") << "B unchecked: not filled";
    EXPECT_EQ(s.Field(F::Signs), "00");
    EXPECT_EQ(s.Field(F::F), "000");
    EXPECT_EQ(s.Field(F::End), "K");

    // Wrong sign digits and k are shown as they stand.
    PanelState t = StartPanelState();
    FillFromLine(t, "7       -1234   +0000   +0567                   4    090   3   1   a");
    const PanelState expected = [] {
        PanelState e = StartPanelState();
        Set(e, F::X, "-1234");
        Set(e, F::Y, "+0000");
        Set(e, F::Z, "+0567");
        Set(e, F::Signs, "4");
        Set(e, F::F, "090");
        Set(e, F::P, "3");
        Set(e, F::K, "1");
        Set(e, F::End, "A");
        return e;
    }();
    // Beyond keeping wrong values, the lower-case end mark comes back as A.
    EXPECT_EQ(t, expected);

    // An empty line empties the fields.
    FillFromLine(t, "");
    for (F f : {F::X, F::Y, F::Z, F::Signs, F::F, F::P, F::K, F::End})
        EXPECT_EQ(t.Field(f), "") << FieldId(f);
}

// Five axes filled from a line and built again give the same line byte for byte.
TEST(FillFromLine, BuildLineGivesTheLineBack) {
    const std::string line = "        +0001   -0002   +0003   -0004   +0005   12   345   6   1   A\r\n";
    PanelState s = StartPanelState();
    s.Check(F::A) = s.Check(F::B) = true;
    FillFromLine(s, line);
    EXPECT_EQ(BuildLine(s), line);
}

}  // namespace
