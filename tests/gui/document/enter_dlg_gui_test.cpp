// The editing panel driven like a user: typing into its fields, clicking its check boxes and
// buttons, against a text view stand-in that runs the real line operations.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <string>

#include "gui/document/enter_dlg.h"
#include "core/document/line_ops.h"

using namespace vektrum;

namespace {

using F = PanelField;

// Implements the panel's target over a plain string: each edit calls the matching vektrum line
// operation on `text` and keeps the caret that operation returns, while the two counters record
// how often the panel asked to show the text page and to focus the text view.
class FakeTarget : public PanelTarget {
public:
    // The text starts as the header line alone, so HasBlockLines is false until a block is
    // inserted; that is what leaves the A and B boxes free in the tests below.
    std::string text = std::string(kHeaderLine);
    // Offset into `text`; 0 lies in the header line.
    vektrum::Caret caret{0};
    int pageShown = 0, focused = 0;

    bool HasBlockLines() const override { return vektrum::HasBlockLines(text); }
    // Because the caret returned by InsertLine replaces this one, repeated inserts follow each
    // other: three inserts give blocks 1, 2 and 3 in that order.
    void InsertLine(std::string_view line) override { caret = vektrum::InsertLine(text, caret, line).caret; }
    void ReplaceLine(std::string_view line) override {
        caret = vektrum::ReplaceLine(text, caret, line).caret;
    }
    void DeleteLine() override { caret = vektrum::DeleteLine(text, caret).caret; }
    std::string ExtractLine() const override { return vektrum::ExtractLine(text, caret); }
    void ShowTextPage() override { ++pageShown; }
    void FocusTextView() override { ++focused; }
};

class EnterDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider is asked again on every use, so clearing `hasTarget` in a test makes the
        // panel see no document from then on.
        panel.SetTargetProvider([this]() -> PanelTarget* { return hasTarget ? &target : nullptr; });
        panel.show();
        // The panel must be exposed before focus changes and mouse clicks reach its widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    QLineEdit* Field(F f) { return panel.Field(f); }
    QString Text(F f) { return panel.Field(f)->text(); }
    // Replaces a field's text by typing, as the user would.
    void Type(F f, const QString& text) {
        QLineEdit* e = Field(f);
        e->setFocus();
        // Clearing by select-all and Delete instead of setText, so the field's validator and
        // change handlers see key events as they would from a user.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    void ClickBox(F f) {
        QCheckBox* box = panel.CheckBox(f);
        // Clicks near the left edge at mid-height, where the check indicator is, rather than the
        // centre of the box's label.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void Press(PanelButton b) { QTest::mouseClick(panel.Button(b), Qt::LeftButton); }

    CEnterDlg panel;
    FakeTarget target;
    bool hasTarget = true;
};

// The full line the panel builds from X 12, Y -3, Z 100, f 205 and p 0 with axis A on: block
// number 1, A written as +0000, B left blank, sign digits 20 and check digit 4.
const std::string kExample = "1       +0012   -0003   +0100   +0000           20   205   0   4   K\r\n";

TEST_F(EnterDlgTest, ControlsOfTheTemplate) {
    const char* boxes[] = {"X", "Y", "Z", "A", "B", "+/-", "f", "p", "k", ""};
    // Coordinates take a sign and four digits (5), the sign field one digit while only X, Y and Z
    // are on, f three digits, the rest one character.
    const int limits[] = {5, 5, 5, 5, 5, 1, 3, 1, 1, 1};
    // Fields and check boxes are addressed by their object names: field i is named 1001 + i and
    // its box 1011 + i, in the order of PanelField.
    for (int i = 0; i < kPanelFieldCount; ++i) {
        const auto f = static_cast<F>(i);
        EXPECT_EQ(panel.findChild<QLineEdit*>(QString::number(1001 + i)), Field(f));
        EXPECT_EQ(panel.findChild<QCheckBox*>(QString::number(1011 + i)), panel.CheckBox(f));
        EXPECT_EQ(panel.CheckBox(f)->text(), QString::fromUtf8(boxes[i])) << 1011 + i;
        EXPECT_EQ(Field(f)->maxLength(), limits[i]) << 1001 + i;
    }
    const std::pair<PanelButton, const char*> buttons[] = {{PanelButton::Insert, "&Вставить"},
                                                           {PanelButton::Extract, "&Извлечь"},
                                                           {PanelButton::Replace, "&Заменить"},
                                                           {PanelButton::Delete, "&Удалить"}};
    for (const auto& [id, text] : buttons) {
        // Each button's object name is the integer value of its PanelButton.
        EXPECT_EQ(panel.findChild<QPushButton*>(QString::number(static_cast<int>(id))), panel.Button(id));
        EXPECT_EQ(panel.Button(id)->text(), QString::fromUtf8(text));
    }
    EXPECT_TRUE(panel.Button(PanelButton::Insert)->isDefault());
    // Start values: A and B unchecked and read-only, "+/-" 0, p 0, k 0, end mark K.
    EXPECT_EQ(panel.SaveState(), StartPanelState());
    for (F f : {F::A, F::B, F::Signs, F::K}) EXPECT_TRUE(Field(f)->isReadOnly()) << FieldId(f);
    for (F f : {F::X, F::Y, F::Z, F::F, F::P, F::End}) EXPECT_FALSE(Field(f)->isReadOnly()) << FieldId(f);
    // Read-only fields look fixed: they lie on the window's colour, the others on the base colour.
    EXPECT_EQ(Field(F::B)->palette().color(QPalette::Base), panel.palette().color(QPalette::Window));
    EXPECT_EQ(Field(F::X)->palette().color(QPalette::Base), panel.palette().color(QPalette::Base));
    // Making B editable also moves it back from the window colour to the base colour.
    panel.SetFieldEditable(F::B, true);
    EXPECT_EQ(Field(F::B)->palette().color(QPalette::Base), panel.palette().color(QPalette::Base));
}

TEST_F(EnterDlgTest, TypingAndInsertBuildTheFourAxisExample) {
    panel.TurnOnAxisA();  // a new document
    // Turning on A widens the sign field from one digit to two; the second digit covers A and B.
    EXPECT_EQ(Text(F::Signs), "00");
    EXPECT_EQ(Field(F::Signs)->maxLength(), 2);
    EXPECT_FALSE(Field(F::A)->isReadOnly());
    Type(F::X, "12");
    Type(F::Y, "-3");
    Type(F::Z, "100");
    Type(F::F, "205");
    Type(F::P, "0");
    // The sign digits follow the typed values: a negative Y alone gives 2 in the first digit, and
    // with A positive the second digit stays 0.
    EXPECT_EQ(Text(F::Signs), "20");
    // The check digit is recomputed as the fields change; for this line it comes out as 4.
    EXPECT_EQ(Text(F::K), "4");
    Press(PanelButton::Insert);
    EXPECT_EQ(target.text, std::string(kHeaderLine) + kExample);
    EXPECT_EQ(target.pageShown, 1);
    EXPECT_EQ(target.focused, 1);
}

TEST_F(EnterDlgTest, CoordinateFieldsKeepDigitsAndALeadingSign) {
    QLineEdit* x = Field(F::X);
    Type(F::X, "12");
    x->setCursorPosition(1);
    QTest::keyClicks(x, "a");
    EXPECT_EQ(x->text(), "12");
    EXPECT_EQ(x->cursorPosition(), 1) << "the caret stays where the letter was typed";
    Type(F::X, "12345");
    EXPECT_EQ(x->text(), "1234");
    Type(F::X, "-1234");
    EXPECT_EQ(x->text(), "-1234");
    Type(F::Z, "-5");
    EXPECT_EQ(Text(F::Signs), "5");
    Type(F::F, "2x9");
    EXPECT_EQ(Text(F::F), "29") << "digits only";
}

// Each pass types a new X and inserts it after the caret, giving blocks 1, 2 and 3 with X 1, 2 and
// 3.
TEST_F(EnterDlgTest, InsertExtractReplaceDelete) {
    panel.TurnOnAxisA();
    for (const char* x : {"1", "2", "3"}) {
        Type(F::X, x);
        Press(PanelButton::Insert);
    }
    auto xOf = [this](int block) {
        // Block n starts after the header and n - 1 whole block lines, which holds only because
        // every block line has the same length; the first 13 characters are the block number and
        // the X field.
        return target.text.substr(kHeaderLine.size() + (block - 1) * kBlockLineLength, 13);
    };
    EXPECT_EQ(xOf(1), "1       +0001");
    EXPECT_EQ(xOf(2), "2       +0002");
    EXPECT_EQ(xOf(3), "3       +0003");

    // Extract the second block; the fields show it.
    target.caret = vektrum::Caret{kHeaderLine.size() + kBlockLineLength + 20};
    // Y is typed here only to show that Extract overwrites it with the line's +0000.
    Type(F::Y, "-77");
    Press(PanelButton::Extract);
    EXPECT_EQ(Text(F::X), "+0002");
    EXPECT_EQ(Text(F::Y), "+0000");
    EXPECT_EQ(Text(F::A), "+0000");
    EXPECT_EQ(Text(F::Signs), "00");
    // The count of 3 comes from the three inserts above.
    EXPECT_EQ(target.focused, 3) << "extract leaves the focus";

    // Change it and replace it.
    Type(F::Y, "-9");
    // Replace keeps block number 2 and X +0002, writes Y as -0009 so the first sign digit is 2,
    // and the check digit becomes 7.
    Press(PanelButton::Replace);
    EXPECT_EQ(target.text.substr(kHeaderLine.size() + kBlockLineLength, kBlockLineLength),
              "2       +0002   -0009   +0000   +0000           20   000   0   7   K\r\n");

    // Delete with the caret in the header line removes the first block.
    target.caret = vektrum::Caret{3};
    Press(PanelButton::Delete);
    EXPECT_EQ(xOf(1), "1       +0002");
    EXPECT_EQ(xOf(2), "2       +0003");
    // Two block lines are left after the header.
    EXPECT_EQ(target.text.size(), kHeaderLine.size() + 2 * kBlockLineLength);
}

// Extract with no block line fills the fields from a default line, which overwrites the X of -12
// typed above.
TEST_F(EnterDlgTest, ExtractFromHeaderAloneGivesTheDefaultLine) {
    Type(F::X, "-12");
    Press(PanelButton::Extract);
    EXPECT_EQ(Text(F::X), "+0000");
    EXPECT_EQ(Text(F::A), "") << "A unchecked: not filled";
    // One sign digit, because axis A is off in this state.
    EXPECT_EQ(Text(F::Signs), "0");
    EXPECT_EQ(Text(F::F), "000");
    EXPECT_EQ(Text(F::K), "0");
    EXPECT_EQ(Text(F::End), "K");
}

TEST_F(EnterDlgTest, AxisCheckBoxesAndTheirLocks) {
    QSignalSpy toggled(&panel, &CEnterDlg::axisToggled);
    // Checking B before A is refused and emits no signal.
    ClickBox(F::B);
    EXPECT_FALSE(panel.IsBChecked()) << "B never without A";
    EXPECT_EQ(toggled.count(), 0);

    ClickBox(F::A);
    ClickBox(F::B);
    // A and then B give five axes, one axisToggled signal for each box that changed.
    EXPECT_EQ(panel.Axes(), AxisSet::Five);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_FALSE(Field(F::B)->isReadOnly());
    Type(F::A, "-4");
    Type(F::B, "-5");
    // A negative A adds 1 and a negative B adds 2 to the second sign digit, so 3.
    EXPECT_EQ(Text(F::Signs), "03");

    // With a block line in the program A and B are locked.
    Press(PanelButton::Insert);
    ClickBox(F::A);
    ClickBox(F::B);
    EXPECT_EQ(panel.Axes(), AxisSet::Five);
    EXPECT_EQ(toggled.count(), 2);

    // Back to the header line alone: unchecking A clears A and B and unchecks B.
    target.caret = vektrum::Caret{0};
    Press(PanelButton::Delete);
    // Unchecking A also unchecks B, empties both fields, narrows the sign field back to one digit
    // and emits a single signal.
    ClickBox(F::A);
    EXPECT_EQ(panel.Axes(), AxisSet::Three);
    EXPECT_EQ(Text(F::A), "");
    EXPECT_EQ(Text(F::B), "");
    EXPECT_EQ(Text(F::Signs), "0");
    EXPECT_EQ(Text(F::K), "0");
    EXPECT_TRUE(Field(F::A)->isReadOnly());
    EXPECT_TRUE(Field(F::B)->isReadOnly());
    EXPECT_EQ(toggled.count(), 3);
}

TEST_F(EnterDlgTest, WithoutADocumentButtonsDoNothingAndAxesAreFree) {
    hasTarget = false;
    // This block line lies in `target`, but the provider returns no target, so it cannot lock A.
    target.text += kExample;  // would lock A if it were the active document
    const std::string before = target.text;
    ClickBox(F::A);
    EXPECT_TRUE(panel.IsAChecked());
    for (PanelButton b :
         {PanelButton::Insert, PanelButton::Replace, PanelButton::Delete, PanelButton::Extract})
        Press(b);
    EXPECT_EQ(target.text, before);
    EXPECT_EQ(target.pageShown + target.focused, 0);
    std::string line;
    // BuildLine reports failure and leaves nothing to insert when there is no document.
    EXPECT_FALSE(panel.BuildLine(line));
}

TEST_F(EnterDlgTest, PAndEndMarkBoxesAndTheFixedBoxes) {
    Type(F::P, "7");
    // Checking the p box resets p to 0 and locks it; unchecking it unlocks p again.
    ClickBox(F::P);
    EXPECT_EQ(Text(F::P), "0");
    EXPECT_TRUE(Field(F::P)->isReadOnly());
    ClickBox(F::P);
    EXPECT_FALSE(Field(F::P)->isReadOnly());

    Type(F::End, "k");
    // The end mark takes only K or A, turned to upper case; any other letter leaves the field
    // empty.
    EXPECT_EQ(Text(F::End), "K");
    Type(F::End, "a");
    EXPECT_EQ(Text(F::End), "A");
    Type(F::End, "x");
    EXPECT_EQ(Text(F::End), "");
    // The end-mark box puts back K and locks the field.
    ClickBox(F::End);
    EXPECT_EQ(Text(F::End), "K");
    EXPECT_TRUE(Field(F::End)->isReadOnly());

    // These boxes are checked after a click, so a click does not clear them.
    for (F f : {F::X, F::Y, F::Z, F::Signs, F::F, F::K}) {
        ClickBox(f);
        EXPECT_TRUE(panel.CheckBox(f)->isChecked()) << CheckId(f);
    }
}

TEST_F(EnterDlgTest, SaveAndRestoreTheWholePanel) {
    panel.TurnOnAxisA();
    panel.TurnOnAxisB();
    Type(F::X, "-1");
    Type(F::B, "-2");
    Type(F::F, "55");
    ClickBox(F::End);
    const PanelState five = panel.SaveState();
    // A negative X gives 1 in the first digit and a negative B gives 2 in the second, so 12.
    EXPECT_EQ(five.Field(F::Signs), "12");

    // The start state turns B off again and narrows the sign field to one digit.
    panel.RestoreState(StartPanelState());
    EXPECT_EQ(panel.SaveState(), StartPanelState());
    EXPECT_TRUE(Field(F::B)->isReadOnly());
    EXPECT_EQ(Field(F::Signs)->maxLength(), 1);

    panel.RestoreState(five);
    EXPECT_EQ(panel.SaveState(), five) << "two sign digits survive the one-digit limit of the other state";
    EXPECT_FALSE(Field(F::B)->isReadOnly());
    // The end-mark lock set by the click above comes back with the state, as do the locks on the
    // sign and check-digit fields.
    EXPECT_TRUE(Field(F::End)->isReadOnly());
    EXPECT_TRUE(Field(F::Signs)->isReadOnly());
    EXPECT_TRUE(Field(F::K)->isReadOnly());
}

}  // namespace
