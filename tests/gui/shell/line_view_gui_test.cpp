// The read-only line view: only visible rows are asked for, caret and selection by mouse and
// Shift with the movement keys, Ctrl+C and Ctrl+A, and no typing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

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
    mutable std::size_t asked = 0;

protected:
    std::size_t DoLineCount() const override { return 10'000'000; }
    std::size_t DoAppendLine(std::size_t i, std::string& out) const override {
        ++asked;
        const std::string line = "line " + std::to_string(i) + "\r\n";
        out += line;
        return line.size();
    }
    std::size_t DoWidestLine() const override { return 20; }
};

TEST(LineView, PaintsOnlyTheVisibleRows) {
    CountingSource source;
    LineViewWidget view;
    view.resize(300, 200);
    view.SetSource(&source);
    view.show();
    source.asked = 0;
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_GT(source.asked, 0u);
    EXPECT_LT(source.asked, 100u);
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x) inked = image.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(inked);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.Caret().line, 9'999'999u);
    EXPECT_GE(view.FirstVisibleLine() + static_cast<std::size_t>(view.VisibleRows()), 10'000'000u);
}

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.OnNewDocument();
        doc.EditText([](std::string& t) {
            t += "1       +0001\r\n2       +0002\r\n";
            return true;
        });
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
    EXPECT_EQ(view->CaretOffset(), kHeaderLine.size() + 15 + 13);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->SelectionStart(), (LinePos{0, 0}));
    EXPECT_EQ(view->SelectionEnd(), (LinePos{3, 0}));  // the empty line after the last line end
    // A click puts the caret and drops the selection; Shift+click extends it.
    const QFontMetrics fm(view->font());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, fm.height() * 2 + fm.height() / 2));
    EXPECT_EQ(view->Caret(), (LinePos{2, 0}));
    EXPECT_FALSE(view->HasSelection());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, fm.height() / 2));
    EXPECT_EQ(view->SelectionStart(), (LinePos{0, 0}));
    EXPECT_EQ(view->SelectionEnd(), (LinePos{2, 0}));
}

TEST_F(TextViewTest, TextCannotBeTypedInto) {
    const std::string before = doc.Text();
    view->SetCaret({1, 3});
    QTest::keyClicks(view.get(), "abc");
    QTest::keyClick(view.get(), Qt::Key_Delete);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(doc.Text(), before);
}

}  // namespace
}  // namespace vektrum::test
