// Documents in the real main window: new, open by content, Save As in both types through
// temporary files, the proposed name, atomic saving, loading the import's code file, and the
// question about unsaved work when a window or the program closes.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "core/formats/code_file.h"
#include "core/formats/file_io.h"
#include "gui/document/enter_dlg.h"
#include "gui/document/vektrum_view.h"
#include "gui/shell/dialog_prompts.h"
#include "gui_fixture.h"

namespace vektrum::test {
namespace {

const std::string kThreeAxisText =
    std::string(kHeaderLine) +
    Block({.number = "1", .x = "-1234", .z = "+0567", .signs = "1", .f = "090", .p = "3"}) +
    Block({.number = "2", .y = "+0042", .f = "105", .end = "A"});
const std::string kFiveAxisText =
    std::string(kHeaderLine) + Block({.x = "+0001", .a = "-0002", .b = "+0003", .signs = "01", .f = "110"});

class DocumentTest : public GuiTest {
protected:
    CEnterDlg* Panel() const { return main->Panel(); }
    bool Checked(PanelField f) const { return Panel()->CheckBox(f)->isChecked(); }
    QString FieldText(PanelField f) const { return Panel()->Field(f)->text(); }

    QtPrompts real;  // the program's own dialogs, for the tests that look at them
};

TEST_F(DocumentTest, NewDocumentHasHeaderLineAndFourAxes) {
    CChildFrame* f = NewDoc();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetDocument()->Text(), kHeaderLine);
    EXPECT_FALSE(f->GetDocument()->IsModified());
    EXPECT_EQ(f->GetDocument()->m_nFileType, FileType::Code);
    EXPECT_EQ(f->GetDocument()->Title(), "new1");
    EXPECT_TRUE(Checked(PanelField::A));
    EXPECT_FALSE(Panel()->Field(PanelField::A)->isReadOnly());
    EXPECT_EQ(FieldText(PanelField::Signs), "00");
    EXPECT_TRUE(f->isMaximized());
    EXPECT_EQ(NewDoc()->GetDocument()->Title(), "new2");
    EXPECT_EQ(main->windowTitle(), "Текст-ДЛК-9 конвертер - [new2]");
}

// Opening by content, then Save As in each type and opening the saved file again.
TEST_F(DocumentTest, OpenAndSaveAsRoundTripsInBothTypes) {
    const std::string code = WriteCodeFile(kThreeAxisText, AxisSet::Three);
    struct Case {
        const char* name;
        std::string bytes;
        FileType openedType;
        FileType saveType;
    };
    const Case cases[] = {
        {"code_saved_as_text", code, FileType::Code, FileType::Text},
        {"code_saved_as_code", code, FileType::Code, FileType::Code},
        {"text_saved_as_code", kThreeAxisText, FileType::Text, FileType::Code},
        {"text_saved_as_text", kThreeAxisText, FileType::Text, FileType::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChildFrame* f = Open(WriteFile(QString::fromLatin1(c.name) + ".in", c.bytes));
        ASSERT_NE(f, nullptr);
        CVektrumDoc* doc = f->GetDocument();
        EXPECT_EQ(doc->Text(), kThreeAxisText);
        EXPECT_EQ(doc->m_nFileType, c.openedType);
        EXPECT_FALSE(Checked(PanelField::A));  // three axes: the panel stays as the window set it
        const QString out =
            dir.filePath(QString::fromLatin1(c.name) + (c.saveType == FileType::Code ? ".nc" : ".tnc"));
        prompts.saveTargets.push_back(SaveTarget{out, c.saveType});
        ASSERT_TRUE(f->Save());
        EXPECT_EQ(ReadFile(out), c.saveType == FileType::Code ? code : kThreeAxisText);
        EXPECT_EQ(doc->m_nFileType, c.saveType);
        EXPECT_EQ(doc->Title(), QFileInfo(out).fileName());
        EXPECT_EQ(main->windowTitle(), "Текст-ДЛК-9 конвертер - [" + QFileInfo(out).fileName() + "]");
        EXPECT_EQ(settings::ReadRecentFiles().value(0), QFileInfo(out).absoluteFilePath());
        f->close();
        CChildFrame* again = Open(out);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetDocument()->Text(), kThreeAxisText);
        again->close();
    }
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(DocumentTest, OpeningFiveAxisFilesTurnsOnAAndB) {
    CChildFrame* code = Open(WriteFile("five.nc", WriteCodeFile(kFiveAxisText, AxisSet::Five)));
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(Checked(PanelField::A));
    EXPECT_TRUE(Checked(PanelField::B));
    EXPECT_EQ(FieldText(PanelField::Signs), "00");  // code file: "+/-" becomes two characters
    CChildFrame* text = Open(WriteFile("five.tnc", kFiveAxisText));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(Checked(PanelField::A));
    EXPECT_TRUE(Checked(PanelField::B));
    EXPECT_EQ(FieldText(PanelField::Signs), "00");  // a text file the same
    // Saving the code document writes the axis set of its own panel state, though another
    // window is active now.
    const QString out = dir.filePath("five-again.nc");
    ASSERT_TRUE(code->GetDocument()->SaveAsType(out, FileType::Code).ok);
    EXPECT_EQ(ReadFile(out), WriteCodeFile(kFiveAxisText, AxisSet::Five));
}

TEST_F(DocumentTest, OpenFailuresShowTheirMessageAndLeaveNoWindow) {
    const QString missing = dir.filePath("missing.nc");
    const QString empty = WriteFile("empty.tnc", "");
    const QString junk = WriteFile("junk.bin", "hello\r\nworld");
    EXPECT_EQ(Open(missing), nullptr);
    EXPECT_EQ(Open(empty), nullptr);
    EXPECT_EQ(Open(junk), nullptr);
    ASSERT_EQ(prompts.errors.size(), 3u);
    EXPECT_EQ(prompts.errors[0].text, "Не могу открыть файл '" + missing + "'.");
    const QString neither =
        "Не могу открыть файл, т.к. файл не является ни текстовым файлом, ни файлом в коде ДЛК-9";
    EXPECT_EQ(prompts.errors[1].text, neither);
    EXPECT_EQ(prompts.errors[2].text, neither);
    for (const auto& e : prompts.errors) {
        EXPECT_EQ(e.caption, "Ошибка");
        EXPECT_EQ(e.owner, main.get());
    }
    QApplication::processEvents();
    EXPECT_TRUE(main->Documents()->Frames().isEmpty());
    EXPECT_EQ(main->ActiveFrame(), nullptr);
}

// What is no program file is refused at once with its reason: nothing blocks on a FIFO or
// reads a device or a huge file.
TEST_F(DocumentTest, OpenRefusesWhatIsNotAProgramFileAtOnce) {
    const QString fifo = dir.filePath("fifo.tnc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = WriteFile("huge.nc", "");
    ASSERT_TRUE(QFile::resize(huge, qint64{2} << 30));  // sparse: no disk space taken
    const QString notAFile = "': это не файл, а папка, канал или устройство.";
    const struct {
        const char* name;
        QString path;
        QString reason;
    } rows[] = {
        {"folder", dir.path(), notAFile},
        {"fifo", fifo, notAFile},
        {"dev_zero", "/dev/zero", notAFile},
        {"sparse_2_gib", huge, "': он больше 1 ГБ, программ такого размера не бывает."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prompts.errors.clear();
        EXPECT_EQ(Open(row.path), nullptr);
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0].text, "Не могу открыть файл '" + row.path + row.reason);
        EXPECT_EQ(prompts.errors[0].caption, "Ошибка");
    }
    QApplication::processEvents();
    EXPECT_TRUE(main->Documents()->Frames().isEmpty());
}

// Save As writes through a symbolic link to its target and refuses a read-only file.
TEST_F(DocumentTest, SaveFollowsLinksAndRefusesReadOnlyFiles) {
    CVektrumDoc* doc = NewDoc()->GetDocument();
    const QString target = WriteFile("target.tnc", "old");
    const QString link = dir.filePath("link.tnc");
    ASSERT_TRUE(QFile::link("target.tnc", link));
    ASSERT_TRUE(doc->DoSave(link, FileType::Text).ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(target), doc->Text());

    const QString readOnly = WriteFile("ro.nc", "keep");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const DocOutcome refused = doc->DoSave(readOnly, FileType::Code);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Не могу сохранить файл");
    EXPECT_EQ(ReadFile(readOnly), "keep");
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{"link.tnc", "ro.nc", "target.tnc"}));
}

TEST_F(DocumentTest, SaveAsProposesThePathWithoutProgramExtension) {
    struct Case {
        const char* name;
        QString path;
        QString proposed;
    };
    const Case cases[] = {
        {"nc", "/d/prog.nc", "/d/prog"},
        {"tnc_mixed_case", "/d/prog.TnC", "/d/prog"},
        {"nc_inside_name", "/d/prog.nc.bak", "/d/prog.nc.bak"},
        {"no_extension", "/d/prog", "/d/prog"},
    };
    for (const Case& c : cases) EXPECT_EQ(StripProgramExtension(c.path), c.proposed) << c.name;
    CChildFrame* f = NewDoc();
    f->GetDocument()->SetTitle("new 1#x");
    prompts.saveTargets.push_back(std::nullopt);  // cancelled: nothing written
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(prompts.proposedNames.back(), "new");
}

// A save that cannot be written leaves whatever had the name before, and the document keeps
// its name, type and unsaved state.
TEST_F(DocumentTest, FailedSaveKeepsOldFileAndState) {
    CChildFrame* f = NewDoc();
    CVektrumDoc* doc = f->GetDocument();
    doc->EditText([](std::string& t) {
        t += Block({});
        return true;
    });
    const QString existing = WriteFile("old.tnc", "old content");
    prompts.saveTargets.push_back(SaveTarget{dir.path(), FileType::Code});  // a folder: cannot be written
    EXPECT_FALSE(f->Save());
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0].caption, "Ошибка");
    EXPECT_EQ(prompts.errors[0].text, "Не могу сохранить файл");
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    // The text save names the file and the reason, under the application's name.
    prompts.saveTargets.push_back(SaveTarget{dir.path(), FileType::Text});
    EXPECT_FALSE(f->Save());
    ASSERT_EQ(prompts.errors.size(), 2u);
    EXPECT_EQ(prompts.errors[1].caption, "Vektrum");
    EXPECT_EQ(prompts.errors[1].text,
              QString::fromStdString(MsgCannotWrite(dir.path().toStdString(), FileError::NotRegularFile)));
    EXPECT_EQ(doc->m_nFileType, FileType::Code);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->Title(), "new1");
    // Overwriting an existing file replaces it whole.
    prompts.saveTargets.push_back(SaveTarget{existing, FileType::Text});
    EXPECT_TRUE(f->Save());
    EXPECT_EQ(ReadFile(existing), doc->Text());
    EXPECT_FALSE(doc->IsModified());  // saving clears the unsaved state
}

TEST_F(DocumentTest, LoadCodeFileAppendsBlocksAndCountsAsUnsaved) {
    CVektrumDoc* doc = NewDoc()->GetDocument();
    // The import's code file: four-axis frames of decimal nibbles.
    const std::string code = WriteCodeFile(
        std::string(kHeaderLine) + Block({.x = "+0012", .a = "+0000", .signs = "00", .f = "205"}) +
            Block({.number = "2", .y = "+0003", .a = "+0000", .signs = "00", .f = "205"}),
        AxisSet::Four);
    ASSERT_TRUE(doc->LoadCodeFile(WriteFile("import.nc", code)).ok);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->Text().substr(0, kHeaderLine.size()), kHeaderLine);
    EXPECT_EQ(doc->Text().size(), kHeaderLine.size() + 2 * kBlockLineLength);
    CVektrumDoc* second = NewDoc()->GetDocument();
    EXPECT_TRUE(second->LoadCodeFile(WriteFile("lead-only.nc", std::string(1, '\x10'))).ok);
    EXPECT_EQ(second->Text(), kHeaderLine);
    EXPECT_TRUE(second->IsModified());
    const DocOutcome missing = second->LoadCodeFile(dir.filePath("none.nc"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.caption, "Ошибка");
    EXPECT_EQ(missing.message, "Не могу открыть файл '" + dir.filePath("none.nc") + "'.");
    EXPECT_TRUE(prompts.errors.empty());  // the document itself shows nothing
}

// Closing a window or the program with unsaved work asks; Cancel keeps it, No drops it,
// Yes saves it.
TEST_F(DocumentTest, ClosingWithUnsavedChangesAsks) {
    CChildFrame* f = NewDoc();
    f->GetDocument()->EditText([](std::string& t) {
        t += Block({});
        return true;
    });
    prompts.answers.push_back(Answer::Cancel);
    EXPECT_FALSE(f->close());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, "Сохранить изменения в документе «new1»?");
    EXPECT_EQ(main->Documents()->Frames().size(), 1);

    prompts.answers.push_back(Answer::Cancel);
    main->close();
    EXPECT_TRUE(main->isVisible());  // quitting was cancelled
    EXPECT_EQ(prompts.questions.size(), 2u);

    const QString out = dir.filePath("saved.tnc");
    prompts.answers.push_back(Answer::Yes);
    prompts.saveTargets.push_back(SaveTarget{out, FileType::Text});
    const std::string text = f->GetDocument()->Text();
    EXPECT_TRUE(f->close());
    EXPECT_EQ(ReadFile(out), text);

    CChildFrame* g = NewDoc();
    g->GetDocument()->EditText([](std::string& t) {
        t += Block({});
        return true;
    });
    prompts.answers.push_back(Answer::No);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(prompts.questions.size(), 4u);

    // A document without unsaved work closes without a question.
    prompts.questions.clear();
    main = std::make_unique<CMainFrame>(prompts);
    main->show();
    EXPECT_TRUE(NewDoc()->close());
    EXPECT_TRUE(prompts.questions.empty());
}

// The real message box: opened, shown with its caption, text and icon, and closed with OK.
TEST_F(DocumentTest, RealMessageBoxShowsTheOpenFailure) {
    main = std::make_unique<CMainFrame>(real);
    main->show();
    // A name with markup in it is shown as it is, not as a heading.
    const QString missing = dir.filePath("<h2>nowhere</h2>.tnc");
    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    Qt::TextFormat seenFormat = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) seenFormat = label->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(Open(missing), nullptr);
    EXPECT_EQ(seenTitle, "Ошибка");
    EXPECT_EQ(seenText, "Не могу открыть файл '" + missing + "'.");
    EXPECT_EQ(seenIcon, QMessageBox::Critical);
    EXPECT_EQ(seenFormat, Qt::PlainText);
}

}  // namespace
}  // namespace vektrum::test
