// The linked pages, the toolpath panel, the program check's list, the program facts and the
// saving of the DNC code, driven through the real main window.
#include <QAction>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "core/document/toolpath.h"
#include "core/listings/dnc_code.h"
#include "gui/document/vektrum_view.h"
#include "gui/listings/dnc_view.h"
#include "gui/listings/hex_view.h"
#include "gui/shell/action_table.h"
#include "gui/shell/page_link.h"
#include "gui/shell/program_panels.h"
#include "gui/toolpath/toolpath_dock.h"
#include "gui/toolpath/toolpath_view.h"
#include "gui/widgets/command_ids.h"
#include "gui_fixture.h"

namespace vektrum::test {
namespace {

// Four axes; p 0, 2 and 1 give the DNC records 0 | 1 2 3 | 4 5.
std::string ThreeBlocks(const char* thirdF = "010") {
    return std::string(kHeaderLine) +
           Block({.number = "1", .x = "+0100", .a = "+0000", .signs = "00", .f = "010", .p = "0"}) +
           Block({.number = "2", .y = "+0050", .a = "+0000", .signs = "00", .f = "010", .p = "2"}) +
           Block({.number = "3", .x = "-0100", .a = "+0000", .signs = "10", .f = thirdF, .p = "1"});
}

class ProgramPanelsTest : public GuiTest {
protected:
    CChildFrame* OpenProgram(const std::string& text) {
        CChildFrame* f = Open(WriteFile("p.tnc", text));
        EXPECT_NE(f, nullptr);
        QApplication::processEvents();  // the panels follow the loaded text
        return f;
    }
    ProgramPanels* Panels() const { return main->Panels(); }
    ToolpathView* Path() const { return Panels()->ToolpathPanel()->View(); }
    QAction* Item(int id) const { return main->Actions()->CurrentItem(id); }
    // Clicks row `line` of a line view (its first rows are shown).
    static void ClickLine(LineViewWidget* v, std::size_t line) {
        const qreal h = std::max<qreal>(1, std::ceil(QFontMetricsF(v->font()).height()));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          QPoint(20, static_cast<int>(h * static_cast<qreal>(line) + h / 2)));
    }
    static std::size_t TextLine(CChildFrame* f) { return f->TextView()->Caret().line; }
};

TEST_F(ProgramPanelsTest, TextCaretMarksTheBlockInEveryPageAndThePlot) {
    CChildFrame* f = OpenProgram(ThreeBlocks());
    f->SetActivePage(cmd::kPageDnc);  // builds the DNC code
    f->SetActivePage(cmd::kPageText);
    CVektrumView* text = f->TextView();
    text->setFocus();
    EXPECT_EQ(f->Link()->CurrentBlock(), std::nullopt);  // the header line
    EXPECT_EQ(f->HexView()->MarkedCount(), 0u);

    const struct {
        const char* name;
        int downs;
        std::size_t block, hexLine, firstRecord, records;
    } rows[] = {
        {"first_block", 1, 0, 1, 0, 1},
        {"second_block_three_records", 1, 1, 2, 1, 3},
        {"third_block_two_records", 1, 2, 3, 4, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        for (int i = 0; i < r.downs; ++i) QTest::keyClick(text, Qt::Key_Down);
        EXPECT_EQ(f->Link()->CurrentBlock(), r.block);
        EXPECT_EQ(f->HexView()->MarkedFirst(), r.hexLine);
        EXPECT_EQ(f->HexView()->MarkedCount(), 1u);
        EXPECT_EQ(f->DncView()->MarkedFirst(), r.firstRecord);
        EXPECT_EQ(f->DncView()->MarkedCount(), r.records);
        EXPECT_EQ(Path()->CurrentBlock(), r.block);
    }
}

TEST_F(ProgramPanelsTest, ClickInAListingMovesTheTextCaret) {
    CChildFrame* f = OpenProgram(ThreeBlocks());
    f->SetActivePage(cmd::kPageHex);
    ClickLine(f->HexView(), 3);  // block 3
    EXPECT_EQ(TextLine(f), 3u);
    EXPECT_EQ(f->Link()->CurrentBlock(), 2u);
    ClickLine(f->HexView(), 0);  // the lead line belongs to no block: nothing moves
    EXPECT_EQ(TextLine(f), 3u);

    f->SetActivePage(cmd::kPageDnc);
    ClickLine(f->DncView(), 2);  // the second block's third record
    EXPECT_EQ(TextLine(f), 2u);
    EXPECT_EQ(f->DncView()->MarkedFirst(), 1u);
    EXPECT_EQ(f->HexView()->MarkedFirst(), 2u);
}

// A program large enough to be converted in pieces, stopped at the limit near its end: the
// page lists what the command line lists, reports the failing block, and its last line leads
// to the last block listed.
TEST_F(ProgramPanelsTest, LargeDncPageListsTheCodeUpToTheFailingBlock) {
    constexpr std::size_t kBlocks = 130'000, kFailing = 120'000;  // about 9 MB of text
    std::string text(kHeaderLine);
    text.reserve(text.size() + kBlocks * kBlockLineLength);
    const char* const ps[] = {"0", "3", "1", "9"};
    for (std::size_t i = 1; i <= kBlocks; ++i)
        text += Block({.number = std::to_string(i),
                       .x = i == kFailing ? "+0100" : "+0012",
                       .a = "+0000",
                       .signs = "00",
                       .f = i == kFailing ? "099" : "010",
                       .p = ps[i % 4]});
    CChildFrame* f = OpenProgram(text);
    f->SetActivePage(cmd::kPageDnc);
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_TRUE(prompts.errors[0].text.startsWith("В кадре 120000 произведение"));

    const DncCode expected = BuildDncCode(text, AxisSet::Four, AxisChoice(), nullptr);
    ASSERT_EQ(expected.failure->block, kFailing);
    const LineSource* page = f->DncView()->Source();
    ASSERT_EQ(page->lineCount(), expected.lineCount());
    EXPECT_TRUE(page->text() == expected.text());
    EXPECT_EQ(Item(cmd::kSaveDncCode)->isEnabled(), false);  // not complete

    QTest::keyClick(f->DncView(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f->DncView()->Caret().line, expected.lineCount() - 1);
    EXPECT_EQ(f->Link()->CurrentBlock(), kFailing - 2);  // the last block listed, from 0
    EXPECT_EQ(TextLine(f), kFailing - 1);
    EXPECT_EQ(f->DncView()->MarkedFirst() + f->DncView()->MarkedCount(), expected.lineCount());
    // A block after the failing one has no records to mark; one in the middle has its own.
    f->Link()->MakeCurrent(kFailing + 5);
    EXPECT_EQ(f->DncView()->MarkedCount(), 0u);
    f->Link()->MakeCurrent(70'001);  // number 70002, p 1: two records
    std::size_t first = 0;           // the 70002nd record with repetition index 0
    for (std::size_t r = 0, blocks = 0; r < expected.recordCount() && !first; ++r)
        if (expected.record(r)[8] == 0 && blocks++ == 70'001) first = r;
    EXPECT_EQ(f->DncView()->MarkedFirst(), first);
    EXPECT_EQ(f->DncView()->MarkedCount(), 2u);
}

TEST_F(ProgramPanelsTest, DoubleClickOnACheckEntryMovesTheCaretToItsBlock) {
    // The third block moves with the frequency value 00.
    CChildFrame* f = OpenProgram(ThreeBlocks("000"));
    main->OnCommand(cmd::kCheckProgram);
    QListWidget* list = Panels()->CheckList();
    EXPECT_FALSE(Panels()->CheckPanel()->isHidden());
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "кадр 3: частота отработки 00 в кадре с перемещением");
    QApplication::processEvents();  // the panel is laid out
    const QPoint entry = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    EXPECT_EQ(TextLine(f), 3u);
    EXPECT_EQ(f->Link()->CurrentBlock(), 2u);

    f->GetDocument()->EditText([](std::string& t) {
        t = ThreeBlocks();
        return true;
    });
    main->OnCommand(cmd::kCheckProgram);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Ошибок не найдено");
}

TEST_F(ProgramPanelsTest, ToolpathPanelFollowsTheProgramAndPicksBlocks) {
    CChildFrame* f = OpenProgram(ThreeBlocks());
    ToolpathView* view = Path();
    ASSERT_FALSE(Panels()->ToolpathPanel()->isHidden());  // no setting: shown
    ASSERT_NE(view->Path(), nullptr);
    EXPECT_EQ(view->Path()->blockCount(), 3u);

    // A click in the middle of the second block's segment makes it current.
    const QPointF a = view->ToPixel(view->Path()->Point(1, Plane::XY));
    const QPointF b = view->ToPixel(view->Path()->Point(2, Plane::XY));
    QTest::mouseClick(view, Qt::LeftButton, {}, ((a + b) / 2).toPoint());
    EXPECT_EQ(f->Link()->CurrentBlock(), 1u);
    EXPECT_EQ(TextLine(f), 2u);

    // The wheel zooms around the pointer; the fit button shows the whole path again.
    const double fitted = view->Scale();
    const QPointF at = view->ToPixel({100, 0});
    QWheelEvent wheel(at, view->mapToGlobal(at), {}, {0, 240}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_GT(view->Scale(), fitted);
    EXPECT_LT((view->ToPixel({100, 0}) - at).manhattanLength(), 1.0);
    QTest::mouseClick(Panels()->ToolpathPanel()->FitButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view->Scale(), fitted);

    // Dragging pans and picks no block.
    const QPointF before = view->ToPixel({0, 0});
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(view, QPoint(70, 60));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(70, 60));
    EXPECT_LT((view->ToPixel({0, 0}) - before - QPointF(20, 10)).manhattanLength(), 0.01);
    EXPECT_EQ(f->Link()->CurrentBlock(), 1u);

    // Another plane is fitted anew.
    Panels()->ToolpathPanel()->PlaneBox()->setCurrentIndex(2);
    EXPECT_EQ(view->GetPlane(), Plane::YZ);
    for (std::size_t i = 0; i < view->Path()->pointCount(); ++i)
        EXPECT_TRUE(QRectF(view->rect()).contains(view->ToPixel(view->Path()->Point(i, Plane::YZ)))) << i;

    // An edit reaches the plot once it has been shown.
    f->GetDocument()->EditText([](std::string& t) {
        t += Block({.number = "4", .z = "+0007", .a = "+0000", .signs = "00", .f = "010"});
        return true;
    });
    QApplication::processEvents();
    EXPECT_EQ(view->Path()->blockCount(), 4u);
}

// The plot keeps its drawn path between paints: what it shows after a new current block, a
// zoom and an edit that keeps the path's bounds is what a plot drawn afresh shows.
TEST_F(ProgramPanelsTest, ToolpathShowsWhatAFreshPlotShows) {
    CChildFrame* f = OpenProgram(ThreeBlocks());
    ToolpathView* view = Path();
    ASSERT_NE(view->Path(), nullptr);
    auto fresh = [&](std::optional<std::size_t> block, double zoom) {
        ToolpathView other;
        other.resize(view->size());
        other.SetPath(std::make_shared<const Toolpath>(f->GetDocument()->Text(), AxisSet::Four), true);
        if (zoom != 1) other.ZoomAt(QPointF(30, 40), zoom);
        other.SetCurrentBlock(block);
        return other.grab().toImage();
    };
    view->SetCurrentBlock(0);
    const QImage first = view->grab().toImage();
    EXPECT_EQ(first, fresh(0, 1));
    view->SetCurrentBlock(2);
    EXPECT_EQ(view->grab().toImage(), fresh(2, 1));
    EXPECT_NE(view->grab().toImage(), first);
    view->ZoomAt(QPointF(30, 40), 1.25);
    EXPECT_EQ(view->grab().toImage(), fresh(2, 1.25));
    view->FitAll();
    EXPECT_EQ(view->grab().toImage(), fresh(2, 1));
    // A new segment inside the path's bounds: the zoom stays, the picture does not.
    f->GetDocument()->EditText([](std::string& t) {
        t += Block({.number = "4", .y = "-0050", .a = "+0000", .signs = "20", .f = "010"});
        return true;
    });
    QApplication::processEvents();
    ASSERT_EQ(view->Path()->blockCount(), 4u);
    EXPECT_EQ(view->Path()->Point(4, Plane::XY).v, 100);
    view->SetCurrentBlock(2);
    EXPECT_EQ(view->grab().toImage(), fresh(2, 1));
}

TEST_F(ProgramPanelsTest, ToolpathToggleIsRemembered) {
    OpenProgram(ThreeBlocks());
    EXPECT_TRUE(Item(cmd::kViewToolpath)->isChecked());
    main->OnCommand(cmd::kViewToolpath);
    EXPECT_TRUE(Panels()->ToolpathPanel()->isHidden());
    EXPECT_FALSE(Item(cmd::kViewToolpath)->isChecked());
    EXPECT_EQ(TestSettings().value("Toolpath").toByteArray(), QByteArray(1, 0));

    CMainFrame again(prompts);
    EXPECT_TRUE(again.Panels()->ToolpathPanel()->isHidden());
    EXPECT_FALSE(again.Actions()->MenuItem(cmd::kMainMenu, cmd::kViewToolpath)->isChecked());
}

TEST_F(ProgramPanelsTest, DncCodeIsSavedOnlyWhileComplete) {
    CChildFrame* f = OpenProgram(ThreeBlocks());
    EXPECT_FALSE(Item(cmd::kSaveDncCode)->isEnabled());  // not built yet
    f->SetActivePage(cmd::kPageDnc);
    EXPECT_TRUE(Item(cmd::kSaveDncCode)->isEnabled());

    const QString path = dir.filePath("code.bin");
    prompts.dncPaths.push_back(path);
    main->OnCommand(cmd::kSaveDncCode);
    const DncCode* code = f->DncView()->Code();
    ASSERT_NE(code, nullptr);
    const DncRecords records = code->Records();
    EXPECT_EQ(ReadFile(path), std::string(records.begin(), records.end()));
    EXPECT_EQ(ReadFile(path).size(), 6u * kDncRecordSize);

    // Edited, the code no longer matches the text; rebuilt with a block above the limit, it is
    // not complete.
    f->SetActivePage(cmd::kPageText);
    f->GetDocument()->EditText([](std::string& t) {
        t = ThreeBlocks("099");
        t.replace(kHeaderLine.size() + 2 * kBlockLineLength + col::kX, 5, "-9999");
        return true;
    });
    EXPECT_FALSE(Item(cmd::kSaveDncCode)->isEnabled());
    f->SetActivePage(cmd::kPageDnc);
    ASSERT_EQ(prompts.errors.size(), 1u);  // the product-limit message
    EXPECT_FALSE(Item(cmd::kSaveDncCode)->isEnabled());
}

TEST_F(ProgramPanelsTest, FactsDialogShowsTheProgramsFacts) {
    OpenProgram(ThreeBlocks());
    main->OnCommand(cmd::kProgramFacts);
    QDialog* dlg = Panels()->FactsDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Сведения о программе");
    const QString facts = dlg->findChild<QLabel*>("facts")->text();
    // 6 runs of 1 / 10 s; X moves +100 then -100 twice.
    EXPECT_TRUE(facts.contains("<td>Записей DNC</td><td align=right>6</td>")) << facts.toStdString();
    EXPECT_TRUE(facts.contains("0.600 с")) << facts.toStdString();
    EXPECT_TRUE(
        facts.contains("<td>X</td><td align=right>300</td><td align=right>-100</td><td align=right>100</td>"))
        << facts.toStdString();
    dlg->close();
}

}  // namespace
}  // namespace vektrum::test
