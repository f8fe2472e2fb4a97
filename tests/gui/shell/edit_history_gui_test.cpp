// Undo and redo of every change of the program text in the real main window, the unsaved
// mark that follows them, deleting several selected lines in one step, and quitting that
// asks about every changed document before any window goes.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/document/enter_dlg.h"
#include "gui/document/vektrum_view.h"
#include "gui/shell/action_table.h"
#include "gui/widgets/command_ids.h"
#include "gui_fixture.h"

namespace vektrum::test {
namespace {

const std::string kProgram = std::string(kHeaderLine) + Block({.number = "1", .x = "+0001"}) +
                             Block({.number = "2", .x = "-0002", .signs = "1"}) +
                             Block({.number = "3", .x = "+0003"});

class EditHistoryTest : public GuiTest {
protected:
    CChildFrame* OpenProgram(const std::string& bytes = kProgram) {
        CChildFrame* f = Open(WriteFile("prog.tnc", bytes));
        EXPECT_NE(f, nullptr);
        return f;
    }
    CEnterDlg* Panel() const { return main->Panel(); }
    void Click(PanelButton b) { QTest::mouseClick(Panel()->Button(b), Qt::LeftButton); }
    void Key(QKeyCombination k) { QTest::keyClick(Active()->TextView(), k.key(), k.keyboardModifiers()); }
    bool Enabled(int id) const { return main->Actions()->CurrentItem(id)->isEnabled(); }
    const std::string& Text() const { return Active()->GetDocument()->Text(); }
    // The text page's line index, kept up to date by changes, is the one a fresh pass makes.
    void ExpectLinesOfText() const {
        const TextLines& kept = Active()->TextView()->Lines();
        TextLines fresh;
        fresh.Rebuild(Text());
        ASSERT_EQ(kept.lineCount(), fresh.lineCount());
        for (std::size_t i = 0; i < fresh.lineCount(); ++i) ASSERT_EQ(kept.line(i), fresh.line(i)) << i;
        EXPECT_GE(kept.widestLine(), fresh.widestLine());
    }
};

// Each change of the text, taken back with Ctrl+Z and made again with Ctrl+Y or Ctrl+Shift+Z,
// gives the texts byte for byte; the listings follow through the revision.
TEST_F(EditHistoryTest, EveryChangeIsUndoneAndRedone) {
    struct Case {
        const char* name;
        std::function<void()> change;
        QKeyCombination redo;
    };
    const std::size_t line2 = kHeaderLine.size() + kBlockLineLength;
    const Case cases[] = {
        {"insert",
         [this] {
             Panel()->Field(PanelField::X)->setText("77");
             Click(PanelButton::Insert);
         },
         Qt::CTRL | Qt::Key_Y},
        {"replace",
         [this, line2] {
             Active()->TextView()->SetCaretOffset(line2 + 3);
             Panel()->Field(PanelField::Y)->setText("-5");
             Click(PanelButton::Replace);
         },
         Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
        {"delete",
         [this, line2] {
             Active()->TextView()->SetCaretOffset(line2 + 3);
             Click(PanelButton::Delete);
         },
         Qt::CTRL | Qt::Key_Y},
        {"change_signs",
         [this] {
             prompts.signAnswers.push_back(SignFlags{.x = true});
             main->OnCommand(cmd::kChangeSigns);
         },
         Qt::CTRL | Qt::Key_Y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChildFrame* f = OpenProgram();
        CVektrumDoc* doc = f->GetDocument();
        EXPECT_FALSE(Enabled(cmd::kEditUndo));
        c.change();
        const std::string changed = Text();
        ASSERT_NE(changed, kProgram);
        ExpectLinesOfText();
        EXPECT_TRUE(Enabled(cmd::kEditUndo));
        EXPECT_FALSE(Enabled(cmd::kEditRedo));

        const auto revision = doc->Revision();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        f->TextView()->setFocus();
        Key(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(Text(), kProgram);
        ExpectLinesOfText();
        EXPECT_GT(doc->Revision(), revision);
        EXPECT_FALSE(doc->IsModified());  // back at the opened text
        EXPECT_FALSE(Enabled(cmd::kEditUndo));
        EXPECT_TRUE(Enabled(cmd::kEditRedo));

        Key(c.redo);
        EXPECT_EQ(Text(), changed);
        ExpectLinesOfText();
        EXPECT_TRUE(doc->IsModified());
        prompts.answers.push_back(Answer::No);
        f->close();
        ASSERT_TRUE(main->Documents()->Frames().isEmpty());
    }
}

// Undo back to the text last saved clears the unsaved mark; the caption and the window title
// show "*" exactly while there are unsaved changes.
TEST_F(EditHistoryTest, UnsavedMarkFollowsUndoAndSaving) {
    CChildFrame* f = OpenProgram();
    auto caption = [&] {
        QTest::qWait(1);  // the caption is written once the area is done
        return main->windowTitle();
    };
    EXPECT_EQ(caption(), "Текст-ДЛК-9 конвертер - [prog.tnc]");
    Click(PanelButton::Insert);
    EXPECT_EQ(f->windowTitle(), "prog.tnc*");
    EXPECT_EQ(caption(), "Текст-ДЛК-9 конвертер - [prog.tnc*]");

    const QString saved = dir.filePath("saved.tnc");
    prompts.saveTargets.push_back(SaveTarget{saved, FileType::Text});
    main->OnCommand(cmd::kFileSaveAs);
    EXPECT_EQ(f->windowTitle(), "saved.tnc");
    main->OnCommand(cmd::kEditUndo);  // before the save: unsaved again
    EXPECT_TRUE(f->GetDocument()->IsModified());
    EXPECT_EQ(caption(), "Текст-ДЛК-9 конвертер - [saved.tnc*]");
    main->OnCommand(cmd::kEditRedo);  // the saved text once more
    EXPECT_FALSE(f->GetDocument()->IsModified());
    EXPECT_EQ(f->windowTitle(), "saved.tnc");
    EXPECT_EQ(ReadFile(saved), Text());
}

// Удалить with several lines selected deletes them all as one step; one undo brings them back.
TEST_F(EditHistoryTest, DeleteTakesEverySelectedLineInOneStep) {
    const std::string five =
        kProgram + Block({.number = "4", .x = "+0004"}) + Block({.number = "5", .x = "+0005"});
    CChildFrame* f = OpenProgram(five);
    CVektrumView* view = f->TextView();
    view->SetCaret(LinePos{2, 4});
    view->SetCaret(LinePos{4, 10}, true);  // blocks 2 to 4
    Click(PanelButton::Delete);
    EXPECT_EQ(Text(), std::string(kHeaderLine) + Block({.number = "1", .x = "+0001"}) +
                          Block({.number = "2", .x = "+0005"}));
    EXPECT_EQ(view->Caret(), (LinePos{2, 0}));
    ExpectLinesOfText();
    main->OnCommand(cmd::kEditUndo);
    EXPECT_EQ(Text(), five);
    ExpectLinesOfText();
    EXPECT_FALSE(f->GetDocument()->CanUndo());
}

// Exit with two unchanged documents and one changed: Отмена at the question keeps every
// window open; No closes them all without a second question.
TEST_F(EditHistoryTest, CancelledExitKeepsEveryWindow) {
    NewDoc();
    CChildFrame* changed = NewDoc();
    CChildFrame* last = NewDoc();
    changed->GetDocument()->EditText([](std::string& t) {
        t += Block({});
        return true;
    });
    prompts.answers.push_back(Answer::Cancel);
    main->OnCommand(cmd::kAppExit);
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(main->Documents()->Frames().size(), 3);
    EXPECT_EQ(Active(), last);
    EXPECT_TRUE(main->isVisible());

    prompts.answers.push_back(Answer::No);
    main->OnCommand(cmd::kAppExit);
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_TRUE(main->Documents()->Frames().isEmpty());
}

}  // namespace
}  // namespace vektrum::test
