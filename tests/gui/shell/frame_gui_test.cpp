// The main window and its document windows: settings with an empty folder, the tabs and the
// DNC toggle, the panel state of each document, the axis question once per view, listings
// rebuilt only when what they show changed, and editing through the real panel.
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstring>

#include "core/formats/code_file.h"
#include "core/listings/hex_listing.h"
#include "gui/document/enter_dlg.h"
#include "gui/document/vektrum_view.h"
#include "gui/listings/dnc_view.h"
#include "gui/listings/hex_view.h"
#include "gui/shell/action_table.h"
#include "gui/shell/panel_dock.h"
#include "gui/widgets/command_ids.h"
#include "gui_fixture.h"

namespace vektrum::test {
namespace {

QStringList TabTitles(CChildFrame* f) {
    QStringList t;
    for (int i = 0; i < f->Tabs()->count(); ++i) t << f->Tabs()->tabText(i);
    return t;
}

const QStringList kThreeTabs = {"Текст", "ДЛК-9", "DNC"};
const QStringList kTwoTabs = {"Текст", "ДЛК-9"};

class FrameTest : public GuiTest {
protected:
    CEnterDlg* Panel() const { return main->Panel(); }
    QAction* Item(int id) const { return main->Actions()->CurrentItem(id); }
    QStringList MenuTitles() const {
        QStringList t;
        for (QAction* a : main->menuBar()->actions()) t << a->text();
        return t;
    }
    void Type(PanelField f, const QString& text) {
        QLineEdit* e = Panel()->Field(f);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    void Click(PanelButton b) { QTest::mouseClick(Panel()->Button(b), Qt::LeftButton); }
    void ClickCheck(PanelField f) { Panel()->CheckBox(f)->click(); }
};

TEST_F(FrameTest, EmptySettingsMeanPanelAndDncOnAndNothingIsWritten) {
    EXPECT_TRUE(settings::ReadToggle(settings::kDnc));
    EXPECT_TRUE(settings::ReadToggle(settings::kEnter));
    EXPECT_FALSE(main->Dock()->Dock()->isHidden());
    EXPECT_EQ(MenuTitles(), QStringList({"&Файл", "&Вид", "По&мощь"}));
    CChildFrame* f = NewDoc();
    EXPECT_EQ(TabTitles(f), kThreeTabs);
    EXPECT_EQ(f->ActivePageIndex(), cmd::kPageText);
    EXPECT_EQ(MenuTitles(), QStringList({"&Файл", "&Правка", "&Вид", "&Окно", "По&мощь"}));
    EXPECT_TRUE(Item(cmd::kViewPanel)->isChecked());
    EXPECT_TRUE(Item(cmd::kViewDnc)->isChecked());
    EXPECT_FALSE(TestSettings().contains("Dnc"));
    EXPECT_FALSE(TestSettings().contains("Enter"));
    f->close();
    EXPECT_EQ(MenuTitles(), QStringList({"&Файл", "&Вид", "По&мощь"}));
    EXPECT_TRUE(Item(cmd::kViewDnc)->isChecked());
}

TEST_F(FrameTest, ToggleValuesAreOneByteAndAnythingUnreadableMeansOn) {
    struct Case {
        const char* name;
        QVariant stored;
        bool on;
    };
    const Case cases[] = {
        {"zero_byte", QByteArray(1, 0), false}, {"one_byte", QByteArray(1, 1), true},
        {"five", QByteArray(1, 5), true},       {"two_bytes", QByteArray(2, 0), true},
        {"a_string", QString("0"), true},
    };
    for (const Case& c : cases) {
        TestSettings().setValue("Dnc", c.stored);
        EXPECT_EQ(settings::ReadToggle(settings::kDnc), c.on) << c.name;
    }
    settings::WriteToggle(settings::kEnter, false);
    EXPECT_EQ(TestSettings().value("Enter").toByteArray(), QByteArray(1, 0));
}

TEST_F(FrameTest, StoredTogglesOffGiveTwoTabsAndHiddenPanel) {
    settings::WriteToggle(settings::kDnc, false);
    settings::WriteToggle(settings::kEnter, false);
    main = std::make_unique<CMainFrame>(prompts);
    main->show();
    EXPECT_TRUE(main->Dock()->Dock()->isHidden());
    CChildFrame* f = NewDoc();
    EXPECT_EQ(TabTitles(f), kTwoTabs);
    EXPECT_FALSE(Item(cmd::kViewPanel)->isChecked());
    EXPECT_FALSE(Item(cmd::kViewDnc)->isChecked());
    main->OnCommand(cmd::kViewPanel);
    EXPECT_FALSE(main->Dock()->Dock()->isHidden());
    EXPECT_TRUE(settings::ReadToggle(settings::kEnter));
    EXPECT_TRUE(Item(cmd::kViewPanel)->isChecked());
    // The dock lies only at the top or the bottom and has no close button.
    EXPECT_EQ(main->Dock()->Dock()->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    EXPECT_FALSE(main->Dock()->Dock()->features() & QDockWidget::DockWidgetClosable);
}

TEST_F(FrameTest, DncToggleTakesTheTabOutAndPutsItBack) {
    CChildFrame* f = NewDoc();
    f->SetActivePage(cmd::kPageDnc);
    main->OnCommand(cmd::kViewDnc);  // off: "DNC" was shown, "Текст" is shown now
    EXPECT_EQ(TabTitles(f), kTwoTabs);
    EXPECT_EQ(f->ActivePageIndex(), cmd::kPageText);
    EXPECT_FALSE(settings::ReadToggle(settings::kDnc));
    EXPECT_FALSE(Item(cmd::kViewDnc)->isChecked());
    EXPECT_FALSE(f->DncView()->isVisible());
    CChildFrame* g = NewDoc();
    EXPECT_EQ(TabTitles(g), kTwoTabs);  // made after: follows the stored value
    g->SetActivePage(cmd::kPageHex);
    main->OnCommand(cmd::kViewDnc);  // on: back as third tab, the shown tab stays
    EXPECT_EQ(TabTitles(g), kThreeTabs);
    EXPECT_EQ(g->ActivePageIndex(), cmd::kPageHex);
    EXPECT_TRUE(settings::ReadToggle(settings::kDnc));
    EXPECT_EQ(TabTitles(f), kTwoTabs);  // other windows keep their tabs

    // A window whose tabs do not match the check mark: the toggle makes the window as asked
    // and never shows the DNC view twice nor touches a missing tab.
    main->OnCommand(cmd::kViewDnc);  // off in g
    main->Documents()->Activate(f);  // f lacks the tab, the mark says off: consistent
    main->Documents()->Activate(g);
    settings::WriteToggle(settings::kDnc, true);
    main->Documents()->Activate(f);
    EXPECT_TRUE(Item(cmd::kViewDnc)->isChecked());
    main->OnCommand(cmd::kViewDnc);  // "off" in a window that has no DNC tab
    EXPECT_EQ(TabTitles(f), kTwoTabs);
    main->OnCommand(cmd::kViewDnc);
    main->OnCommand(cmd::kViewDnc);
    main->OnCommand(cmd::kViewDnc);  // on, off, on
    EXPECT_EQ(TabTitles(f), kThreeTabs);
    EXPECT_EQ(f->Tabs()->indexOf(f->DncView()), cmd::kPageDnc);
    // With no document open the toggle only stores the value.
    f->close();
    g->close();
    main->OnCommand(cmd::kViewDnc);
    EXPECT_FALSE(settings::ReadToggle(settings::kDnc));
}

TEST_F(FrameTest, EachDocumentKeepsItsPanelState) {
    CChildFrame* f = NewDoc();
    EXPECT_TRUE(Panel()->Field(PanelField::Signs)->isReadOnly());
    Type(PanelField::X, "12");
    Type(PanelField::F, "205");
    ClickCheck(PanelField::P);  // p off: "0", read-only
    CChildFrame* g = NewDoc();
    // A new window starts from the start values (then the new document checks A).
    EXPECT_EQ(Panel()->Field(PanelField::X)->text(), "");
    EXPECT_EQ(Panel()->Field(PanelField::End)->text(), "K");
    EXPECT_TRUE(Panel()->CheckBox(PanelField::P)->isChecked());
    EXPECT_FALSE(Panel()->Field(PanelField::P)->isReadOnly());
    Type(PanelField::X, "-7");
    ClickCheck(PanelField::B);
    main->Documents()->Activate(f);
    EXPECT_EQ(Panel()->Field(PanelField::X)->text(), "12");
    EXPECT_EQ(Panel()->Field(PanelField::F)->text(), "205");
    EXPECT_FALSE(Panel()->CheckBox(PanelField::P)->isChecked());
    EXPECT_TRUE(Panel()->Field(PanelField::P)->isReadOnly());
    EXPECT_FALSE(Panel()->CheckBox(PanelField::B)->isChecked());
    EXPECT_TRUE(Panel()->Field(PanelField::Signs)->isReadOnly());
    EXPECT_TRUE(Panel()->Field(PanelField::K)->isReadOnly());
    main->Documents()->Activate(g);
    EXPECT_EQ(Panel()->Field(PanelField::X)->text(), "-7");
    EXPECT_TRUE(Panel()->CheckBox(PanelField::B)->isChecked());
    EXPECT_FALSE(Panel()->Field(PanelField::B)->isReadOnly());
    EXPECT_EQ(Panel()->Field(PanelField::Signs)->text(), "10");
}

// The four-axis example line built by typing into the panel, then insert, extract, replace
// and delete on the document's text, with renumbering.
TEST_F(FrameTest, PanelEditsTheActiveDocument) {
    CChildFrame* f = NewDoc();
    CVektrumDoc* doc = f->GetDocument();
    f->SetActivePage(cmd::kPageHex);
    Type(PanelField::X, "12");
    Type(PanelField::Y, "-3");
    Type(PanelField::Z, "100");
    Type(PanelField::F, "205");
    EXPECT_EQ(Panel()->Field(PanelField::Signs)->text(), "20");
    EXPECT_EQ(Panel()->Field(PanelField::K)->text(), "4");
    const std::string example = Block({.number = "1",
                                       .x = "+0012",
                                       .y = "-0003",
                                       .z = "+0100",
                                       .a = "+0000",
                                       .signs = "20",
                                       .f = "205",
                                       .p = "0",
                                       .end = "K"});
    ASSERT_EQ(example[col::kK], '4');
    Click(PanelButton::Insert);
    EXPECT_EQ(f->ActivePageIndex(), cmd::kPageText);  // the text page comes to the front
    EXPECT_EQ(doc->Text(), std::string(kHeaderLine) + example);
    EXPECT_TRUE(doc->IsModified());
    Type(PanelField::X, "1");
    Click(PanelButton::Insert);
    Type(PanelField::X, "2");
    Click(PanelButton::Insert);
    const std::string& t = doc->Text();
    ASSERT_EQ(t.size(), kHeaderLine.size() + 3 * kBlockLineLength);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.substr(kHeaderLine.size() + i * kBlockLineLength, 8),
                  std::to_string(i + 1) + std::string(7, ' '));
    EXPECT_EQ(t.substr(kHeaderLine.size() + kBlockLineLength + 9, 4), "0001");  // insertion order
    // Locks: with blocks, A and B do not change.
    ClickCheck(PanelField::A);
    EXPECT_TRUE(Panel()->CheckBox(PanelField::A)->isChecked());
    // Extract the first block into the fields.
    f->TextView()->SetCaretOffset(0);
    Click(PanelButton::Extract);
    EXPECT_EQ(Panel()->Field(PanelField::X)->text(), "+0012");
    EXPECT_EQ(Panel()->Field(PanelField::F)->text(), "205");
    // Replace it, then delete it.
    Type(PanelField::Z, "9");
    f->TextView()->SetCaretOffset(0);
    Click(PanelButton::Replace);
    EXPECT_EQ(doc->Text().substr(kHeaderLine.size() + col::kZ, 5), "+0009");
    f->TextView()->SetCaretOffset(0);
    Click(PanelButton::Delete);
    EXPECT_EQ(doc->Text().size(), kHeaderLine.size() + 2 * kBlockLineLength);
    EXPECT_EQ(doc->Text().substr(kHeaderLine.size(), 8), "1       ");
    EXPECT_EQ(doc->Text().substr(kHeaderLine.size() + 9, 4), "0001");
    // A selection made downwards: the line operations go by its start, not by the caret.
    f->TextView()->SetCaret(LinePos{1, 3});
    f->TextView()->SetCaret(LinePos{2, 5}, true);
    Click(PanelButton::Extract);
    EXPECT_EQ(Panel()->Field(PanelField::X)->text(), "+0001");
    f->TextView()->SetCaret(LinePos{1, 3});
    f->TextView()->SetCaret(LinePos{1, 5}, true);
    Click(PanelButton::Delete);
    EXPECT_EQ(doc->Text().size(), kHeaderLine.size() + kBlockLineLength);
    EXPECT_EQ(doc->Text().substr(kHeaderLine.size() + 9, 4), "0002");
}

TEST_F(FrameTest, ChangeSignsGoesThroughTheDialogAndThePanelsAxes) {
    CChildFrame* f = NewDoc();
    f->GetDocument()->EditText([](std::string& t) {
        t += Block({.x = "+0012", .a = "+0005", .signs = "00", .f = "001"});
        return true;
    });
    prompts.signAnswers.push_back(SignFlags{.x = true, .a = true});
    main->OnCommand(cmd::kChangeSigns);
    const std::string& t = f->GetDocument()->Text();
    EXPECT_EQ(t.substr(kHeaderLine.size() + col::kX, 5), "-0012");
    EXPECT_EQ(t.substr(kHeaderLine.size() + col::kA, 5), "-0005");
    EXPECT_EQ(t.substr(kHeaderLine.size() + col::kSign1, 2), "11");
    prompts.signAnswers.push_back(std::nullopt);  // cancelled: nothing changes
    const std::uint64_t revision = f->GetDocument()->Revision();
    main->OnCommand(cmd::kChangeSigns);
    EXPECT_EQ(f->GetDocument()->Revision(), revision);
}

// The axis question comes once per DNC view; what clears the choice brings it back.
TEST_F(FrameTest, AxisQuestionIsAskedOncePerView) {
    const std::string text = std::string(kHeaderLine) + Block({.x = "+0012", .f = "001"});
    CChildFrame* f = Open(WriteFile("three.tnc", text));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(prompts.axisDialogs.empty());  // nothing asked before the page is shown
    prompts.axisAnswers = {cmd::kAddAxisX};
    // While the question is open the page is shown again: the busy view starts no second run.
    prompts.whileAxisDialogOpen = [f] {
        EXPECT_TRUE(f->DncView()->IsBusy());
        f->SetActivePage(cmd::kPageText);
        f->SetActivePage(cmd::kPageDnc);
    };
    f->SetActivePage(cmd::kPageDnc);
    prompts.whileAxisDialogOpen = nullptr;
    EXPECT_EQ(prompts.axisDialogs, std::vector<int>{cmd::kAddAxisDialog});
    EXPECT_EQ(f->DncView()->BuildCount(), 1);
    EXPECT_FALSE(f->DncView()->IsBusy());
    EXPECT_EQ(f->DncView()->GetAxisChoice().value(), 0x13);
    EXPECT_EQ(f->DncView()->Source()->lineCount(), 1u);
    f->SetActivePage(cmd::kPageText);
    f->SetActivePage(cmd::kPageDnc);
    f->GetDocument()->EditText([](std::string& t) {
        t += Block({.number = "2", .f = "001"});
        return true;
    });
    EXPECT_EQ(f->DncView()->Source()->lineCount(), 2u);  // rebuilt without asking again
    EXPECT_EQ(prompts.axisDialogs.size(), 1u);
    // Another document has its own view and its own question (closing it chooses A).
    CChildFrame* g = Open(WriteFile("three-b.tnc", text));
    prompts.axisAnswers = {0};
    g->SetActivePage(cmd::kPageDnc);
    EXPECT_EQ(prompts.axisDialogs.size(), 2u);
    EXPECT_EQ(g->DncView()->GetAxisChoice().value(), 0x43);
    // DNC off and on clears the choice: the next showing asks again.
    main->OnCommand(cmd::kViewDnc);
    main->OnCommand(cmd::kViewDnc);
    prompts.axisAnswers = {cmd::kAddAxisZ};
    g->SetActivePage(cmd::kPageDnc);
    EXPECT_EQ(prompts.axisDialogs.size(), 3u);
    EXPECT_EQ(g->DncView()->GetAxisChoice().value(), 0x33);
    // Five axes ask dialog 106; four axes ask nothing.
    CChildFrame* five = Open(
        WriteFile("five.nc", WriteCodeFile(std::string(kHeaderLine) +
                                               Block({.a = "+0001", .b = "+0002", .signs = "00", .f = "001"}),
                                           AxisSet::Five)));
    prompts.axisAnswers = {cmd::kRemoveAxisB};
    five->SetActivePage(cmd::kPageDnc);
    EXPECT_EQ(prompts.axisDialogs.back(), cmd::kRemoveAxisDialog);
    EXPECT_EQ(five->DncView()->GetAxisChoice().value(), 0x55);
    const std::size_t asked = prompts.axisDialogs.size();
    NewDoc()->SetActivePage(cmd::kPageDnc);
    EXPECT_EQ(prompts.axisDialogs.size(), asked);
    EXPECT_EQ(Active()->DncView()->GetAxisChoice().value(), 0x04);
}

TEST_F(FrameTest, ProductLimitIsReportedByTheDncView) {
    const std::string text = std::string(kHeaderLine) +
                             Block({.x = "+0001", .a = "+0000", .signs = "00", .f = "001"}) +
                             Block({.number = "2", .x = "+0100", .a = "+0000", .signs = "00", .f = "099"});
    CChildFrame* f = Open(WriteFile("limit.nc", WriteCodeFile(text, AxisSet::Four)));
    f->SetActivePage(cmd::kPageDnc);
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0].owner, f->DncView());
    EXPECT_EQ(prompts.errors[0].caption, "Ошибка преобразования в код DNC");
    EXPECT_TRUE(prompts.errors[0].text.startsWith("В кадре 2 произведение одной из координат"));
    EXPECT_EQ(f->DncView()->Source()->lineCount(), 1u);  // the first block's record stays
}

// Listings are rebuilt when the text or the axis set changed since they were built, not
// because of the unsaved state; a save does not make them stale.
TEST_F(FrameTest, ListingsRebuildOnlyWhenWhatTheyShowChanged) {
    CChildFrame* f = NewDoc();
    CHexView* hex = f->HexView();
    f->SetActivePage(cmd::kPageHex);
    EXPECT_EQ(hex->BuildCount(), 1);
    EXPECT_EQ(hex->Source()->lineCount(), 1u);  // the lead line alone
    f->GetDocument()->EditText([](std::string& t) {
        t += Block({.a = "+0000", .signs = "00"});
        return true;
    });
    EXPECT_EQ(hex->BuildCount(), 2);  // the listing in front follows the text
    f->SetActivePage(cmd::kPageText);
    f->SetActivePage(cmd::kPageHex);
    EXPECT_EQ(hex->BuildCount(), 2);  // unsaved, but unchanged since built
    prompts.saveTargets.push_back(SaveTarget{dir.filePath("x.nc"), FileType::Code});
    ASSERT_TRUE(f->Save());
    f->SetActivePage(cmd::kPageText);
    f->SetActivePage(cmd::kPageHex);
    EXPECT_EQ(hex->BuildCount(), 2);
    EXPECT_EQ(hex->Source()->line(1), HexListing(f->GetDocument()->Text(), AxisSet::Four).line(1));
}

// The code listing reads the document's text when its lines are asked for: after edits that
// move the text elsewhere in memory, in front or not, it lists the text as it is now, and an
// emptied text leaves it nothing to list.
TEST_F(FrameTest, CodeListingReadsTheTextAsItIsNow) {
    CChildFrame* f = NewDoc();
    CHexView* hex = f->HexView();
    CVektrumDoc* doc = f->GetDocument();
    const std::string block = Block({.a = "+0000", .signs = "00"});
    doc->EditText([&](std::string& t) {
        t += block;
        return true;
    });
    f->SetActivePage(cmd::kPageHex);
    ASSERT_EQ(hex->Source()->lineCount(), 2u);
    auto grow = [&](const char* number) {
        doc->EditText([&](std::string& t) {
            std::string more = block;
            more.replace(0, 8, std::string(number).append(8 - std::strlen(number), ' '));
            t.reserve(t.capacity() * 4);  // the text's bytes move
            for (int i = 0; i < 500; ++i) t += more;
            return true;
        });
    };
    f->SetActivePage(cmd::kPageText);
    grow("77");
    // Not in front: already reading the new text.
    EXPECT_EQ(hex->Source()->line(2), HexListing(doc->Text(), AxisSet::Four).line(2));
    f->SetActivePage(cmd::kPageHex);
    hex->viewport()->repaint();
    EXPECT_EQ(hex->Source()->lineCount(), 502u);
    EXPECT_EQ(hex->Source()->text(), HexListing(doc->Text(), AxisSet::Four).text());
    grow("88");  // in front
    hex->viewport()->repaint();
    EXPECT_EQ(hex->Source()->text(), HexListing(doc->Text(), AxisSet::Four).text());
    EXPECT_EQ(hex->Source()->line(1001).substr(0, 7), "0000088");
    doc->EditText([](std::string& t) {
        std::string().swap(t);
        return true;
    });
    hex->viewport()->repaint();
    EXPECT_EQ(hex->Source()->lineCount(), 0u);
}

TEST_F(FrameTest, NewDocumentCommandAndRecentFiles) {
    main->OnCommand(cmd::kFileNew);
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetDocument()->Title(), "new1");
    const QString path = WriteFile("recent.tnc", std::string(kHeaderLine));
    prompts.openPath = path;
    main->OnCommand(cmd::kFileOpen);
    EXPECT_EQ(Active()->GetDocument()->PathName(), path);
    EXPECT_EQ(settings::ReadRecentFiles(), QStringList{path});
    EXPECT_EQ(TestSettings().value("Recent File List/File1").toString(), path);
    const QString longPath = "/home/user/programs/machine/shop/part-0042.tnc";
    EXPECT_EQ(settings::AbbreviatePath(longPath), "/home/.../shop/part-0042.tnc");
    EXPECT_LE(settings::AbbreviatePath(longPath).size(), 30);
    EXPECT_EQ(settings::AbbreviatePath("/a/b.nc"), "/a/b.nc");
}

}  // namespace
}  // namespace vektrum::test
