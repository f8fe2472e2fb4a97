// The read-only line view: only visible rows are asked for, caret and selection by mouse and
// Shift with the movement keys, Ctrl+C and Ctrl+A, and no typing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <memory>
#include <vector>

#include "core/formats/program_text.h"
#include "gui/document/vektrum_doc.h"
#include "gui/document/vektrum_view.h"
#include "gui/scripted_prompts.h"
#include "gui/widgets/line_view_widget.h"

namespace vektrum::test {
namespace {

// Ten million lines "line N"; counts the lines asked for.
class CountingSource final : public LineSource {
public:
    // Mutable so the const DoAppendLine can count; each call adds one, whichever line it is asked
    // for.
    mutable std::size_t asked = 0;

protected:
    // Ten million lines, so any code that fetched every line would show up at once in the count,
    // which the test keeps under 100.
    std::size_t DoLineCount() const override { return 10'000'000; }
    std::size_t DoAppendLine(std::size_t i, std::string& out) const override {
        ++asked;
        const std::string line = "line " + std::to_string(i) + "\r\n";
        out += line;
        return line.size();
    }
    // A fixed width, given without looking at any line.
    std::size_t DoWidestLine() const override { return 20; }
};

TEST(LineView, PaintsOnlyTheVisibleRows) {
    CountingSource source;
    LineViewWidget view;
    view.resize(300, 200);
    view.SetSource(&source);
    view.show();
    // Reset after show(), because show() may already have painted; only the lines the grab below
    // asks for are counted.
    source.asked = 0;
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_GT(source.asked, 0u);
    EXPECT_LT(source.asked, 100u);
    // Any pixel darker than half lightness proves that text was drawn, not just a blank viewport.
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x) inked = image.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(inked);
    // Ctrl+End puts the caret on the last index, 9'999'999, and the view must scroll far enough
    // that this line is among the visible rows.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.Caret().line, 9'999'999u);
    EXPECT_GE(view.FirstVisibleLine() + static_cast<std::size_t>(view.VisibleRows()), 10'000'000u);
}

// A few fixed lines of different lengths.
class FixedSource final : public LineSource {
public:
    explicit FixedSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}

protected:
    std::size_t DoLineCount() const override { return lines_.size(); }
    std::size_t DoAppendLine(std::size_t i, std::string& out) const override {
        out += lines_[i];
        out += "\r\n";
        // The line's own length plus 2 for the "\r\n" just appended.
        return lines_[i].size() + 2;
    }
    std::size_t DoWidestLine() const override { return 40; }

private:
    std::vector<std::string> lines_;
};

// Up and Down keep the caret's column across shorter lines; a move sideways sets a new one.
TEST(LineView, UpAndDownKeepTheColumnAcrossShortLines) {
    FixedSource source({"0123456789abcdef", "", "0123", "0123456789abcdef", "0123456789"});
    LineViewWidget view;
    view.resize(300, 200);
    view.SetSource(&source);
    view.show();
    view.SetCaret({0, 12});
    const struct {
        const char* name;
        Qt::Key key;
        LinePos want;
    } steps[] = {
        {"down_to_empty_line", Qt::Key_Down, {1, 0}},
        {"down_to_short_line", Qt::Key_Down, {2, 4}},
        {"down_to_long_line_again", Qt::Key_Down, {3, 12}},
        {"left_sets_a_new_column", Qt::Key_Left, {3, 11}},
        {"up_through_short_line", Qt::Key_Up, {2, 4}},
        {"up_to_long_line", Qt::Key_Up, {1, 0}},
        {"page_down_keeps_it_too", Qt::Key_PageDown, {4, 10}},
        {"and_page_up", Qt::Key_PageUp, {0, 11}},
    };
    // Each step starts from the caret the previous one left, so the order of the table matters.
    for (const auto& step : steps) {
        QTest::keyClick(&view, step.key);
        EXPECT_EQ(view.Caret(), step.want) << step.name;
    }
}

// Search over the lines: forward from the selection's end, backward from its start, round the
// end once; the match is selected.
TEST(LineView, FindSelectsTheNextOrPreviousMatch) {
    FixedSource source({"abc abc", "xyz", "abc"});
    LineViewWidget view;
    view.SetSource(&source);
    struct Step {
        const char* name;
        const char* needle;
        bool backward;
        bool found;
        LinePos from, to;
    };
    const Step steps[] = {
        {"first", "abc", false, true, {0, 0}, {0, 3}},
        {"same_line_again", "abc", false, true, {0, 4}, {0, 7}},
        {"next_line", "abc", false, true, {2, 0}, {2, 3}},
        {"round_the_end", "abc", false, true, {0, 0}, {0, 3}},
        {"backward_round_the_start", "abc", true, true, {2, 0}, {2, 3}},
        {"backward", "abc", true, true, {0, 4}, {0, 7}},
        {"other_text", "yz", false, true, {1, 1}, {1, 3}},
        {"missing_keeps_the_selection", "q", false, false, {1, 1}, {1, 3}},
    };
    // Every step works on the selection the previous step left in the same view.
    for (const Step& step : steps) {
        EXPECT_EQ(view.FindText(step.needle, step.backward), step.found) << step.name;
        EXPECT_EQ(view.SelectionStart(), step.from) << step.name;
        EXPECT_EQ(view.SelectionEnd(), step.to) << step.name;
    }
    // A one-line source, to check that wrapping past the end finds the same single match again.
    FixedSource single({"abc"});
    view.SetSource(&single);
    view.SetCaret({0, 0});
    EXPECT_TRUE(view.FindText("abc", false));
    EXPECT_TRUE(view.FindText("abc", false));  // the only match, found again round the end
    EXPECT_EQ(view.SelectionStart(), (LinePos{0, 0}));
}

// The context menu: Копировать only while something is selected, Выделить всё.
TEST(LineView, ContextMenuCopiesAndSelectsAll) {
    FixedSource source({"abc", "def"});
    LineViewWidget view;
    view.SetSource(&source);
    // The caller owns the returned menu, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(view.MakeContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    EXPECT_EQ(texts, QStringList({"&Копировать", "Выделить &всё"}));
    // Nothing is selected yet, so Копировать starts disabled.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    menu->actions()[1]->trigger();
    // Lines of the selection are joined with "\n", not with the source's "\r\n".
    EXPECT_EQ(view.SelectedText(), "abc\ndef");
    // The enabled state is fixed when the menu is built, so a new menu is needed to see the
    // selection.
    menu.reset(view.MakeContextMenu());
    ASSERT_TRUE(menu->actions()[0]->isEnabled());
    // Cleared first, so the text checked below can only come from the copy action.
    QApplication::clipboard()->clear();
    menu->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "abc\ndef");
}

// The document holds the header line, then two block lines. That makes rows 0 to 2, and row 3 is
// the empty one after the last line end.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.OnNewDocument();
        doc.EditText([](std::string& t) {
            t += "1       +0001\r\n2       +0002\r\n";
            return true;
        });
        // The view is given the document's address. doc is declared before view, so the view is
        // destroyed first.
        view = std::make_unique<CVektrumView>(&doc, prompts);
        view->resize(600, 300);
        view->show();
        view->setFocus();
    }
    ScriptedPrompts prompts;
    CVektrumDoc doc;
    std::unique_ptr<CVektrumView> view;
};

TEST_F(TextViewTest, KeysAndMouseSelectAndCopy) {
    view->SetCaret({1, 0});
    QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "1       +0001\n2       +0002");
    // The caret offset is the header's length, plus 15 for "1       +0001\r\n", plus 13 for "2
    // +0002".
    EXPECT_EQ(view->CaretOffset(), kHeaderLine.size() + 15 + 13);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->SelectionStart(), (LinePos{0, 0}));
    EXPECT_EQ(view->SelectionEnd(), (LinePos{3, 0}));  // the empty line after the last line end
    // A click puts the caret and drops the selection; Shift+click extends it.
    const QFontMetrics fm(view->font());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, fm.height() * 2 + fm.height() / 2));
    EXPECT_EQ(view->Caret(), (LinePos{2, 0}));
    EXPECT_FALSE(view->HasSelection());
    // Shift+click on the first row extends from the caret at (2,0). The selection comes back
    // ordered, with start (0,0) and end (2,0).
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, fm.height() / 2));
    EXPECT_EQ(view->SelectionStart(), (LinePos{0, 0}));
    EXPECT_EQ(view->SelectionEnd(), (LinePos{2, 0}));
}

TEST_F(TextViewTest, TextCannotBeTypedInto) {
    const std::string before = doc.Text();
    view->SetCaret({1, 3});
    // Typing, Delete, Backspace and Return would all edit, and none of them may change the
    // document's text.
    QTest::keyClicks(view.get(), "abc");
    QTest::keyClick(view.get(), Qt::Key_Delete);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(doc.Text(), before);
}

}  // namespace
}  // namespace vektrum::test
