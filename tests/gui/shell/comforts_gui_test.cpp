// The everyday comforts of the main window: search and go-to with the caret's place in the
// status bar, double click and context menu on the text page, Tab over read-only panel
// fields, the window's place kept between runs, Alt+В, Копировать only with a selection, and
// the floating panel.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "gui/document/enter_dlg.h"
#include "gui/document/vektrum_view.h"
#include "gui/listings/hex_view.h"
#include "gui/shell/action_table.h"
#include "gui/shell/find_dlg.h"
#include "gui/shell/panel_dock.h"
#include "gui/widgets/command_ids.h"
#include "gui_fixture.h"

namespace vektrum::test {
namespace {

const std::string kProgram = std::string(kHeaderLine) + Block({.number = "1", .x = "+0001"}) +
                             Block({.number = "2", .x = "-0002", .signs = "1", .f = "120"}) +
                             Block({.number = "3", .x = "+0003"});

template <class T>
void WhenModal(std::function<void(T*)> act) {
    QTimer::singleShot(0, [act] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) act(w);
    });
}

class ComfortsTest : public GuiTest {
protected:
    CChildFrame* OpenProgram() {
        CChildFrame* f = Open(WriteFile("prog.tnc", kProgram));
        EXPECT_NE(f, nullptr);
        return f;
    }
    void Activate() {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    CEnterDlg* Panel() const { return main->Panel(); }
    QString Status() const { return main->statusBar()->currentMessage(); }
    // Alt with the key of the Cyrillic letter В.
    static void AltV(QWidget* w) {
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(0x0412), QStringLiteral("в"), Qt::AltModifier);
    }
};

// Ctrl+F asks for the text and selects it in the shown page; F3 and Shift+F3 go on; what is
// not there is told in the status bar. The status bar shows the caret's block and column.
TEST_F(ComfortsTest, FindGoesThroughTheShownPage) {
    CChildFrame* f = OpenProgram();
    Activate();
    CVektrumView* text = f->TextView();
    text->setFocus();
    WhenModal<CFindDlg>([](CFindDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Найти");
        QTest::keyClicks(d->Edit(), "+000");
        d->accept();
    });
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(text->SelectionStart(), (LinePos{1, 8}));
    EXPECT_EQ(text->SelectedText(), "+000");
    EXPECT_EQ(main->CaretPosition()->text(), "Кадр 1, столбец 13");
    EXPECT_TRUE(main->Actions()->CurrentItem(cmd::kEditCopy)->isEnabled());

    Activate();  // the window is active again once the question has gone
    QTest::keyClick(text, Qt::Key_F3);
    EXPECT_EQ(text->SelectionStart(), (LinePos{1, 16}));  // Y of the same block
    QTest::keyClick(text, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(text->SelectionStart(), (LinePos{1, 8}));

    main->Search()->FindText("-0002", false);
    EXPECT_EQ(text->SelectionStart(), (LinePos{2, 8}));
    EXPECT_EQ(main->CaretPosition()->text(), "Кадр 2, столбец 14");

    // The code listing page is searched as it is shown.
    f->SetActivePage(cmd::kPageHex);
    const std::string firstListed = f->HexView()->Source()->line(1);
    const QString needle = QString::fromLatin1(firstListed.substr(0, 6));
    EXPECT_TRUE(main->Search()->FindText(needle, false));
    EXPECT_EQ(f->HexView()->SelectedText(), needle);
    EXPECT_TRUE(main->CaretPosition()->text().startsWith("Строка "));

    EXPECT_FALSE(main->Search()->FindText("nowhere", false));
    EXPECT_EQ(Status(), "Текст «nowhere» не найден");
}

// Ctrl+G puts the caret on the block of that number in the text page, from any page.
TEST_F(ComfortsTest, GoToBlockPutsTheCaretOnItsLine) {
    CChildFrame* f = OpenProgram();
    Activate();
    f->SetActivePage(cmd::kPageHex);
    WhenModal<CGoToDlg>([](CGoToDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Перейти к кадру");
        QTest::keyClicks(d->Edit(), "x3");  // only digits are taken
        d->accept();
    });
    main->OnCommand(cmd::kGoToBlock);
    EXPECT_EQ(f->ActivePageIndex(), cmd::kPageText);
    EXPECT_EQ(f->TextView()->Caret(), (LinePos{3, 0}));
    EXPECT_EQ(main->CaretPosition()->text(), "Кадр 3, столбец 1");

    EXPECT_FALSE(main->Search()->GoTo(4));
    EXPECT_EQ(Status(), "Кадра 4 нет в программе");
    EXPECT_EQ(f->TextView()->Caret(), (LinePos{3, 0}));
    f->TextView()->SetCaret({0, 5});
    EXPECT_EQ(main->CaretPosition()->text(), "Кадр -, столбец 6");
}

// A double click on a block line extracts it into the panel; on the header line it does not.
// The text page's context menu adds Извлечь and Удалить.
TEST_F(ComfortsTest, DoubleClickAndContextMenuOnTheTextPage) {
    CChildFrame* f = OpenProgram();
    CVektrumView* text = f->TextView();
    auto pointOf = [text](std::size_t line) {
        const int h = text->fontMetrics().height();
        return QPoint(30, static_cast<int>(line) * h + h / 2);
    };
    QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, pointOf(0));
    EXPECT_EQ(Panel()->Field(PanelField::X)->text(), "");
    QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, pointOf(2));
    EXPECT_EQ(Panel()->Field(PanelField::X)->text(), "-0002");
    EXPECT_EQ(Panel()->Field(PanelField::F)->text(), "120");

    std::unique_ptr<QMenu> menu(text->MakeContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(texts, QStringList({"&Копировать", "Выделить &всё", "-", "&Извлечь", "&Удалить"}));
    text->SetCaret({3, 2});
    menu->actions()[4]->trigger();
    EXPECT_EQ(f->GetDocument()->Text(), kProgram.substr(0, kProgram.size() - kBlockLineLength));
    text->SetCaret({1, 2});
    menu->actions()[3]->trigger();
    EXPECT_EQ(Panel()->Field(PanelField::X)->text(), "+0001");

    std::unique_ptr<QMenu> hexMenu(f->HexView()->MakeContextMenu());
    EXPECT_EQ(hexMenu->actions().size(), 2);
}

// Tab goes over the fields that are read-only at the moment: Z to f in a three-axis program,
// Z to A when A is on.
TEST_F(ComfortsTest, TabSkipsReadOnlyPanelFields) {
    Open(WriteFile("three.tnc", std::string(kHeaderLine) + Block({.x = "+0001"})));
    Activate();
    ASSERT_FALSE(Panel()->CheckBox(PanelField::A)->isChecked());
    Panel()->Field(PanelField::Z)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Panel()->Field(PanelField::F));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Panel()->Field(PanelField::P)->isReadOnly()
                                               ? static_cast<QWidget*>(Panel()->Field(PanelField::End))
                                               : Panel()->Field(PanelField::P));

    NewDoc();  // four axes
    Activate();
    Panel()->Field(PanelField::Z)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Panel()->Field(PanelField::A));
}

// Size, position and the panel's place come back in the next run.
TEST_F(ComfortsTest, WindowAndPanelPlaceAreKept) {
    main->setGeometry(40, 50, 820, 610);
    QDockWidget* dock = main->Dock()->Dock();
    main->addDockWidget(Qt::BottomDockWidgetArea, dock);
    const QRect kept = main->geometry();
    ASSERT_TRUE(main->close());
    main = std::make_unique<CMainFrame>(prompts);
    main->show();
    EXPECT_EQ(main->size(), kept.size());
    EXPECT_EQ(main->dockWidgetArea(main->Dock()->Dock()), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(main->Dock()->Dock()->isVisible());
}

// Alt+В inserts while the focus is in the panel and opens Вид anywhere else.
TEST_F(ComfortsTest, AltVInsertsInThePanelAndOpensTheViewMenuElsewhere) {
    CChildFrame* f = OpenProgram();
    Activate();
    Panel()->Field(PanelField::X)->setFocus();
    AltV(Panel()->Field(PanelField::X));
    QTest::qWait(200);  // the button's click is animated
    EXPECT_EQ(f->GetDocument()->Text().size(), kProgram.size() + kBlockLineLength);

    f->TextView()->setFocus();
    QMenu* shown = nullptr;
    QTimer::singleShot(50, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (shown) shown->close();
    });
    AltV(f->TextView());
    QTest::qWait(100);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), "&Вид");
    EXPECT_EQ(f->GetDocument()->Text().size(), kProgram.size() + kBlockLineLength);
}

// Копировать is enabled only while the shown page has a selection; the panel may float.
TEST_F(ComfortsTest, CopyFollowsTheSelectionAndThePanelFloats) {
    CChildFrame* f = OpenProgram();
    QAction* copy = main->Actions()->CurrentItem(cmd::kEditCopy);
    EXPECT_FALSE(copy->isEnabled());
    f->TextView()->SetCaret({1, 0});
    f->TextView()->SetCaret({1, 4}, true);
    EXPECT_TRUE(copy->isEnabled());
    f->SetActivePage(cmd::kPageHex);
    EXPECT_FALSE(copy->isEnabled());
    f->SetActivePage(cmd::kPageText);
    EXPECT_TRUE(copy->isEnabled());
    f->TextView()->SetCaret({1, 0});
    EXPECT_FALSE(copy->isEnabled());

    QDockWidget* dock = main->Dock()->Dock();
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetFloatable));
    dock->setFloating(true);
    EXPECT_TRUE(dock->isFloating());
}

}  // namespace
}  // namespace vektrum::test
