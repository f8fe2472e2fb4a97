// File > Импорт > ISO through the real parameter dialog: the result reaches a new document,
// parameter errors keep the dialog open, refusals and cancels leave nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <optional>

#include "core/formats/code_file.h"
#include "gui/iso/iso_import_dlg.h"
#include "gui/scripted_prompts.h"

namespace vektrum {
namespace {

// Folder of the ISO test files, given to the build as a macro.
const QString kData = QStringLiteral(VEKTRUM_ISO_DATA);

// Points the import's temporary directory (TMPDIR) at an empty folder for one test.
class ImportIsoGui : public ::testing::Test {
protected:
    // The import's temporary files go to TMPDIR, so pointing it at this empty folder lets
    // LeftInTemp see whatever an import leaves behind.
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        old_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    }
    void TearDown() override { qputenv("TMPDIR", old_); }

    QStringList LeftInTemp() const {
        // Hidden entries are listed too, so a leftover dotfile is also reported.
        return QDir(tmp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Hooks that record the documents; the prompts pick `file`.
    ImportIsoHooks Hooks(const QString& file) {
        prompts_.openPath = file;
        ImportIsoHooks h;
        // Moves each imported program into `documents_` and reports success.
        h.newDocumentWithProgram = [this](ImportedProgram& program) {
            documents_.push_back(std::move(program));
            return true;
        };
        return h;
    }

    static void Fill(CIsoImportDlg& dlg, const char* a, const char* t, const char* j) {
        // All three edits are cleared before typing, so nothing left from an earlier row or call
        // stays in them.
        for (int id :
             {CIsoImportDlg::kEditMaxFrequency, CIsoImportDlg::kEditBrakeTime, CIsoImportDlg::kEditMaxJump}) {
            dlg.Edit(id)->clear();
        }
        QTest::keyClicks(dlg.Edit(CIsoImportDlg::kEditMaxFrequency), a);
        QTest::keyClicks(dlg.Edit(CIsoImportDlg::kEditBrakeTime), t);
        QTest::keyClicks(dlg.Edit(CIsoImportDlg::kEditMaxJump), j);
    }

    QTemporaryDir tmp_;
    QByteArray old_;
    // The texts of the messages shown.
    QStringList Errors() const {
        QStringList texts;
        for (const auto& e : prompts_.errors) texts << e.text;
        return texts;
    }

    // The import runs in a worker; its question must still come on the interface thread.
    class InterfaceThreadPrompts final : public test::ScriptedPrompts {
    public:
        // The question is checked for the thread it runs on and then answered from the script.
        Answer AskYesNoError(QWidget* owner, const QString& caption, const QString& text) override {
            EXPECT_EQ(QThread::currentThread(), qApp->thread())
                << "the question is asked on the interface thread";
            return ScriptedPrompts::AskYesNoError(owner, caption, text);
        }
    };
    // Records every message and question of a test, and gives the queued answers to the questions.
    InterfaceThreadPrompts prompts_;
    std::vector<ImportedProgram> documents_;
};

TEST_F(ImportIsoGui, ImportThroughModalDialogMakesDocumentWithConvertedCode) {
    const QString file = kData + "/gui_three_moves.iso";
    ImportIsoHooks hooks = Hooks(file);
    bool editsStartedEmpty = false;
    hooks.runDialog = [&](CIsoImportDlg& dlg) {
        // Runs once exec() has started, so the edits are checked as the dialog first shows them.
        QTimer::singleShot(0, &dlg, [&] {
            // Edits 1001 to 1003 are, in order, maximum frequency, brake time and maximum jump,
            // the same order Fill uses.
            editsStartedEmpty = dlg.Edit(1001)->text().isEmpty() && dlg.Edit(1002)->text().isEmpty() &&
                                dlg.Edit(1003)->text().isEmpty();
            Fill(dlg, "1000", "1", "100");
            QTest::keyClick(dlg.Edit(1003), Qt::Key_Return);  // Enter presses the default button, OK
        });
        return dlg.exec();
    };
    EXPECT_EQ(OnImportIso(nullptr, prompts_, hooks), ImportIsoOutcome::Imported);
    EXPECT_TRUE(editsStartedEmpty);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    ASSERT_EQ(documents_.size(), 1u);

    // The document gets exactly what the conversion's code file reads as, with these parameters.
    iso::FixedAnswer yes(true);
    // The same file and parameters through the import alone; FixedAnswer answers yes to any
    // question.
    const iso::ImportResult direct =
        iso::ImportIso(QFile::encodeName(file).toStdString(), {"1000", "1", "100"}, yes);
    ASSERT_TRUE(direct.ok()) << direct.message;
    const IsoCodeFile code = ReadIsoCodeFile(direct.codeFile);
    EXPECT_TRUE(code.passed);
    EXPECT_EQ(documents_[0].text, std::string(kHeaderLine) + code.lines);
    // Every block line has the same length, so dividing the code's length by it gives the block
    // count.
    EXPECT_EQ(documents_[0].blocks, code.lines.size() / kBlockLineLength);
    // After the acceleration steps of the first move: the 300/-100 move at feed 1800 (frequency
    // 1.0), the dwell of 150 (100 / 150, range 4) and the Z move at feed 1200 (frequency 4.0).
    for (const char* tail : {"+0300   -0100   +0000   +0000           20   210   0   1   K\r\n",
                             "+0000   +0000   +0000   +0000           00   466   0   4   K\r\n",
                             "+0000   +0000   -0050   +0000           40   240   0   5   K\r\n"}) {
        // Each tail only has to appear somewhere in the code, since the lines before it depend on
        // the acceleration steps.
        EXPECT_NE(code.lines.find(tail), std::string::npos) << tail << "\n" << code.lines;
    }
    // A finished import leaves nothing in TMPDIR.
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(' ').toStdString();
}

// Template 109: caption, the three labels beside their edits 1001-1003 (empty), OK the default
// button, Cancel; no wait cursor is left behind by a run of OK.
TEST_F(ImportIsoGui, DialogShowsTemplate109) {
    CIsoImportDlg dlg(QFile::encodeName(kData + "/gui_three_moves.iso").toStdString(), prompts_);
    EXPECT_EQ(dlg.windowTitle(), "Импорт программы в коде ISO");
    const char* const labels[] = {
        "Введите максимальную допутимую частоту станка (0.17-8333): ",
        "Введите время торможения (0.1-4): ",
        "Введите максимально допустимый скачок частоты подачи (0.17-8333): ",
    };
    for (int i = 0; i < 3; ++i) {
        QLineEdit* edit = dlg.Edit(1001 + i);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->text().isEmpty());
        QLabel* label = nullptr;
        for (QLabel* l : dlg.findChildren<QLabel*>())
            if (l->buddy() == edit) label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(labels[i]));
    }
    // There is no edit outside ids 1001 to 1003.
    EXPECT_EQ(dlg.Edit(1000), nullptr);
    EXPECT_EQ(dlg.Edit(1004), nullptr);
    EXPECT_EQ(dlg.OkButton()->text(), "OK");
    EXPECT_TRUE(dlg.OkButton()->isDefault());
    EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");

    dlg.show();
    // An A of 0 is below 0.17, so OK stops at the parameter check.
    Fill(dlg, "0", "1", "100");
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImportIsoGui, ParameterOutOfRangeKeepsDialogOpenUntilCorrected) {
    struct Row {
        const char* name;
        const char *a, *t, *j;
        const char* message;
    };
    // Each row breaks one parameter; J must be strictly less than A, so both 200 and 100 are
    // refused when A is 100.
    const Row rows[] = {
        {"a_above_8333", "8333.5", "1", "100", "Неверно введен первый параметр."},
        {"a_not_a_number", "abc", "1", "100", "Неверно введен первый параметр."},
        {"t_below_0_1", "1000", "0.05", "100", "Неверно введен второй параметр."},
        {"j_above_a", "100", "1", "200", "Неверно введен третий параметр."},
        {"j_equal_to_a", "100", "1", "100", "Неверно введен третий параметр."},
    };
    // One dialog serves every row, so each refused OK must leave it open and usable for the next
    // one.
    CIsoImportDlg dlg(QFile::encodeName(kData + "/gui_three_moves.iso").toStdString(), prompts_);
    dlg.show();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        prompts_.errors.clear();
        Fill(dlg, r.a, r.t, r.j);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(Errors(), QStringList{QString::fromUtf8(r.message)});
        EXPECT_TRUE(dlg.isVisible());
        // A result of 0 means the dialog has not been accepted.
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_FALSE(dlg.Refused());
    }
    prompts_.errors.clear();
    // Correct values finish the import in this same dialog: it is accepted, holds blocks and
    // leaves TMPDIR empty.
    Fill(dlg, "1000", "1", "100");
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_GT(dlg.Program().blocks, 0u);
    EXPECT_TRUE(LeftInTemp().isEmpty());
}

TEST_F(ImportIsoGui, RefusedImportMakesNoDocumentAndLeavesNoTemporaryFile) {
    // This file holds a feed record that the import refuses.
    ImportIsoHooks hooks = Hooks(kData + "/gui_bad_feed.iso");
    hooks.runDialog = [](CIsoImportDlg& dlg) {
        dlg.show();
        Fill(dlg, "1000", "1", "100");
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        return dlg.result();
    };
    EXPECT_EQ(OnImportIso(nullptr, prompts_, hooks), ImportIsoOutcome::Refused);
    EXPECT_EQ(Errors(),
              QStringList{QStringLiteral(
                  "Программа обнаружила неверную запись скорости подачи.\r\nПреобразование прервано.")});
    EXPECT_TRUE(documents_.empty());
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(kData + "/gui_bad_feed.iso"));  // the user's file is only read
}

TEST_F(ImportIsoGui, DecliningTheMaximumFrequencyQuestionRefusesTheImport) {
    // A = 1 while the first block runs at frequency 2: the question comes, No ends the import.
    ImportIsoHooks hooks = Hooks(kData + "/gui_three_moves.iso");
    // The one queued answer is No, used for the maximum-frequency question.
    prompts_.answers.push_back(Answer::No);
    hooks.runDialog = [](CIsoImportDlg& dlg) {
        dlg.show();
        // J of 0.5 is below A of 1, so the parameters pass and the question comes during the
        // import.
        Fill(dlg, "1", "1", "0.5");
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        return dlg.result();
    };
    EXPECT_EQ(OnImportIso(nullptr, prompts_, hooks), ImportIsoOutcome::Refused);
    ASSERT_EQ(prompts_.questions.size(), 1u);
    EXPECT_EQ(prompts_.questions[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(prompts_.questions[0].text.endsWith(QStringLiteral("Продолжить?")))
        << prompts_.questions[0].text.toStdString();
    EXPECT_TRUE(documents_.empty());
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(' ').toStdString();
}

TEST_F(ImportIsoGui, LongImportShowsProgressAndItsCancelLeavesNothing) {
    // Long moves at one feed: every block is cut into pieces; the whole would take a while.
    QFile big(tmp_.filePath("big.iso"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 300000 long moves at one feed; the file lies in the TMPDIR folder, so it must be removed
    // before that folder is checked.
    for (int i = 0; i < 300000; ++i)
        big.write(i % 2 ? "G01X+090000Y+001000F0630\r\n" : "G01X-090000F0630\r\n");
    big.close();
    ImportIsoHooks hooks = Hooks(big.fileName());
    QString button;
    hooks.runDialog = [&](CIsoImportDlg& dlg) {
        // With no delay the progress dialog shows at once, and the handler clicks its only button,
        // which cancels.
        dlg.SetProgressDelay(0);
        QObject::connect(&dlg, &CIsoImportDlg::progressShown, &dlg, [&](QProgressDialog* bar) {
            for (QPushButton* b : bar->findChildren<QPushButton*>()) {
                button = b->text();
                QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        dlg.show();
        Fill(dlg, "1000", "1", "100");
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        return dlg.result();
    };
    EXPECT_EQ(OnImportIso(nullptr, prompts_, hooks), ImportIsoOutcome::Cancelled);
    EXPECT_EQ(button, "Отмена");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_TRUE(documents_.empty());
    // big.iso was written into tmp_ itself, so it is removed before the check of what the import
    // left.
    big.remove();
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(' ').toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImportIsoGui, CancelAndUnopenableFileChangeNothing) {
    {
        SCOPED_TRACE("file dialog cancelled");
        // An empty path stands for a cancelled file dialog.
        ImportIsoHooks hooks = Hooks(QString());
        // Fails the test if the parameter dialog is ever run.
        hooks.runDialog = [](CIsoImportDlg&) -> int {
            ADD_FAILURE() << "no parameter dialog after a cancelled file dialog";
            return QDialog::Rejected;
        };
        EXPECT_EQ(OnImportIso(nullptr, prompts_, hooks), ImportIsoOutcome::Cancelled);
    }
    {
        SCOPED_TRACE("parameter dialog cancelled");
        ImportIsoHooks hooks = Hooks(kData + "/gui_three_moves.iso");
        hooks.runDialog = [](CIsoImportDlg& dlg) {
            dlg.show();
            Fill(dlg, "1000", "1", "100");
            QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
            return dlg.result();
        };
        EXPECT_EQ(OnImportIso(nullptr, prompts_, hooks), ImportIsoOutcome::Cancelled);
    }
    {
        SCOPED_TRACE("file cannot be opened");
        // A file that does not exist in the temporary folder.
        const QString missing = tmp_.filePath("nothing here.iso");
        EXPECT_EQ(OnImportIso(nullptr, prompts_, Hooks(missing)), ImportIsoOutcome::CannotOpen);
        EXPECT_EQ(Errors(), QStringList{"Не могу открыть файл '" + missing + "'."});
    }
    {
        SCOPED_TRACE("a FIFO is refused at once, not read until a writer comes");
        const QString fifo = tmp_.filePath("pipe.iso");
        // A named pipe readable and writable by the owner only.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        EXPECT_EQ(OnImportIso(nullptr, prompts_, Hooks(fifo)), ImportIsoOutcome::CannotOpen);
        // Two messages, because the error from the missing file above is still in the list.
        ASSERT_EQ(Errors().size(), 2);
        EXPECT_TRUE(Errors()[1].startsWith("Не могу открыть файл '" + fifo + "'"))
            << Errors()[1].toStdString();
    }
    // None of the four cases asked a question, made a document or left a file.
    EXPECT_TRUE(prompts_.questions.empty());
    EXPECT_TRUE(documents_.empty());
    EXPECT_TRUE(LeftInTemp().isEmpty());
}

}  // namespace
}  // namespace vektrum
