// File > Импорт > G-код (CAM) through the real dialog: remembered fields, the list of skipped
// words before the import, the result in a new document; refusals and bad fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "core/formats/code_file.h"
#include "core/iso/gcode_convert.h"
#include "core/iso/import_driver.h"
#include "gui/iso/gcode_import_dlg.h"
#include "gui/scripted_prompts.h"

namespace vektrum {
namespace {

// A machine of 0.01 mm units whose feeds stay below one feed step of the import.
GcodeImportTexts Machine() {
    // These are the texts as typed into the import dialog, which reads them as numbers itself.
    GcodeImportTexts t;
    t.unitsPerMm = "100";
    t.rapidFeed = "500";
    t.chordTol = "0,05";  // a comma is taken as the decimal point
    t.maxFrequency = "1000";
    t.brakeTime = "1";
    // J is kept below A, because the rows further down show that a J equal to A is refused.
    t.maxJump = "999";
    return t;
}

class ImportGcodeGui : public ::testing::Test {
protected:
    // Writes the program into the test's temporary folder and returns its full path for the file
    // prompt.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // Hooks that start the dialog with `texts`, record the documents made and the fields
    // remembered; the prompts pick `file` and answer the list of skipped words with `goOn`.
    ImportGcodeHooks Hooks(const QString& file, const GcodeImportTexts& texts, bool goOn = true) {
        // The scripted file prompt returns this path, and the single queued answer is used for the
        // question that lists the skipped words.
        prompts_.openPath = file;
        prompts_.answers = {goOn ? Answer::Yes : Answer::No};
        ImportGcodeHooks h;
        // Takes the imported program into `documents_` and reports that the document was made.
        h.newDocumentWithProgram = [this](ImportedProgram& program) {
            documents_.push_back(std::move(program));
            return true;
        };
        // The dialog starts from `texts` copied into the hook; the fields it remembers land in
        // `saved_`.
        h.loadTexts = [texts] { return texts; };
        h.saveTexts = [this](const GcodeImportTexts& t) { saved_ = t; };
        return h;
    }

    // Presses OK once the dialog is up; returns its result.
    static int PressOk(CGcodeImportDlg& dlg) {
        // OK acts only on a shown dialog; result() tells whether that click accepted it.
        dlg.show();
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        return dlg.result();
    }

    // The texts of the messages shown and of the lists of skipped words.
    QStringList Errors() const {
        QStringList texts;
        for (const auto& e : prompts_.errors) texts << e.text;
        return texts;
    }
    QStringList Warnings() const {
        QStringList texts;
        for (const auto& q : prompts_.questions)
            if (q.caption == QStringLiteral("Предупреждение")) texts << q.text;
        return texts;
    }

    QTemporaryDir dir_;
    test::ScriptedPrompts prompts_;
    std::vector<ImportedProgram> documents_;
    std::optional<GcodeImportTexts> saved_;
};

TEST_F(ImportGcodeGui, ImportListsSkippedWordsThenMakesTheDocument) {
    // T, M6, S and M3 are words the conversion skips; the G moves are what reach the document.
    const QByteArray program =
        "%\nT1 M6\nS9000 M3\nG0 Z5\nG1 Z-1 F300\nG1 X20 F350\nG3 X20 Y0 I-5 J0\nM30\n%\n";
    ImportGcodeHooks hooks = Hooks(Write("p.ngc", program), Machine());
    bool fieldsFromSettings = false;
    hooks.runDialog = [&](CGcodeImportDlg& dlg) {
        // A zero-delay timer fires after exec() has started its loop, so the dialog is shown and
        // its fields already loaded.
        QTimer::singleShot(0, &dlg, [&] {
            fieldsFromSettings = dlg.Edit(CGcodeImportDlg::kRapidFeed)->text() == "500" &&
                                 dlg.Edit(CGcodeImportDlg::kMaxJump)->text() == "999";
            dlg.Edit(CGcodeImportDlg::kBrakeTime)->clear();
            QTest::keyClicks(dlg.Edit(CGcodeImportDlg::kBrakeTime), "2");
            QTest::keyClick(dlg.Edit(CGcodeImportDlg::kBrakeTime), Qt::Key_Return);  // OK is the default
        });
        return dlg.exec();
    };
    EXPECT_EQ(OnImportGcode(nullptr, prompts_, hooks), ImportIsoOutcome::Imported);
    EXPECT_TRUE(fieldsFromSettings);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    const QStringList warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1);
    // All four skipped words appear in the one warning, each followed by a dash.
    for (const char* word : {"T — ", "M6 — ", "S — ", "M3 — "})
        EXPECT_TRUE(warnings[0].contains(QString::fromUtf8(word))) << warnings[0].toStdString();

    // The document holds what the conversion and the import make of the program.
    const iso::GcodeConversion c = iso::ConvertGcode(program.toStdString(), {100, 500, 0.05});
    ASSERT_TRUE(c.ok);
    iso::FixedAnswer yes(true);
    // The brake time is the 2 typed in the dialog, not Machine()'s 1.
    const iso::ImportResult direct = iso::ImportIsoText(c.records, {"1000", "2", "999"}, yes);
    ASSERT_TRUE(direct.ok()) << direct.message;
    ASSERT_EQ(documents_.size(), 1u);
    // The new document is the header line followed by the lines of the code file.
    EXPECT_EQ(documents_[0].text, std::string(kHeaderLine) + ReadIsoCodeFile(direct.codeFile).lines);
    ASSERT_TRUE(saved_.has_value());
    EXPECT_EQ(saved_->brakeTime, "2");
    EXPECT_EQ(saved_->chordTol, "0,05");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImportGcodeGui, RefusedProgramNamesItsLineAndMakesNoDocument) {
    ImportGcodeHooks hooks = Hooks(Write("p.ngc", "G1 X1 F100\nG81 Z-5 R1\n"), Machine());
    hooks.runDialog = PressOk;
    EXPECT_EQ(OnImportGcode(nullptr, prompts_, hooks), ImportIsoOutcome::Refused);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith("Строка 2: ")) << Errors()[0].toStdString();
    EXPECT_TRUE(documents_.empty());
    EXPECT_TRUE(saved_.has_value());  // the fields were used: remembered
}

TEST_F(ImportGcodeGui, ImportsOwnRefusalEndsTheDialog) {
    // 0.05 mm at 100 mm/min: more frames a second than the machine's 20.
    ImportGcodeHooks hooks = Hooks(Write("p.ngc", "G1 X0.05 F100\n"), Machine());
    hooks.runDialog = PressOk;
    EXPECT_EQ(OnImportGcode(nullptr, prompts_, hooks), ImportIsoOutcome::Refused);
    ASSERT_EQ(Errors().size(), 1);
    // The refusal message names the machine's limit of 20.
    EXPECT_TRUE(Errors()[0].contains("20")) << Errors()[0].toStdString();
    EXPECT_TRUE(documents_.empty());
}

TEST_F(ImportGcodeGui, LongImportShowsProgressAndItsCancelMakesNoDocument) {
    // 900 mm moves back and forth: every one is cut into many frames.
    QByteArray program = "G1 F300\n";
    // 150000 alternating lines make the import run long enough for its progress dialog to appear.
    for (int i = 0; i < 150000; ++i) program += i % 2 ? "X0\n" : "X900\n";
    ImportGcodeHooks hooks = Hooks(Write("long.ngc", program), Machine());
    QString button;
    hooks.runDialog = [&](CGcodeImportDlg& dlg) {
        // With no delay the progress dialog shows at once, and the handler clicks its only button,
        // which cancels.
        dlg.SetProgressDelay(0);
        QObject::connect(&dlg, &CGcodeImportDlg::progressShown, &dlg, [&](QProgressDialog* bar) {
            for (QPushButton* b : bar->findChildren<QPushButton*>()) {
                button = b->text();
                QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        return PressOk(dlg);
    };
    EXPECT_EQ(OnImportGcode(nullptr, prompts_, hooks), ImportIsoOutcome::Cancelled);
    EXPECT_EQ(button, "Отмена");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_TRUE(documents_.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImportGcodeGui, BadFieldKeepsTheDialogOpenOnThatField) {
    const struct {
        const char* name;
        CGcodeImportDlg::Field field;
        const char* text;
        const char* message;
    } rows[] = {
        {"units_zero", CGcodeImportDlg::kUnitsPerMm, "0",
         "Неверно введено число единиц на миллиметр (0.001-10000)."},
        {"rapid_text", CGcodeImportDlg::kRapidFeed, "fast",
         "Неверно введена подача быстрых перемещений (1-100000 мм/мин)."},
        {"chord_too_big", CGcodeImportDlg::kChordTol, "11",
         "Неверно введен допуск хорды дуги (0.0001-10 мм)."},
        {"a_empty", CGcodeImportDlg::kMaxFrequency, "", "Неверно введен первый параметр."},
        {"j_equal_to_a", CGcodeImportDlg::kMaxJump, "1000", "Неверно введен третий параметр."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        prompts_.errors.clear();
        // Built directly with the test's file and Machine(), so only the dialog's own field checks
        // run.
        CGcodeImportDlg dlg(Write("p.ngc", "G1 X10 F100\n"), Machine(), prompts_, nullptr);
        dlg.show();
        // Without an active window the edit could not report focus in the offscreen platform.
        QApplication::setActiveWindow(&dlg);
        dlg.Edit(r.field)->clear();
        QTest::keyClicks(dlg.Edit(r.field), r.text);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(Errors(), QStringList{QString::fromUtf8(r.message)});
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dlg.Refused());
        // After the message, focus goes back to the field that was wrong.
        EXPECT_TRUE(dlg.Edit(r.field)->hasFocus());
    }
}

TEST_F(ImportGcodeGui, CancellingAtTheWarningsReturnsToTheDialog) {
    // The answer No to the list of skipped words is expected to return to the dialog, not to end
    // the import.
    ImportGcodeHooks hooks = Hooks(Write("p.ngc", "S100\nG1 X10 F100\n"), Machine(), /*goOn=*/false);
    hooks.runDialog = [](CGcodeImportDlg& dlg) {
        PressOk(dlg);
        EXPECT_TRUE(dlg.isVisible());
        // Cancel after that ends the run as Cancelled, and no fields are remembered.
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
        return dlg.result();
    };
    EXPECT_EQ(OnImportGcode(nullptr, prompts_, hooks), ImportIsoOutcome::Cancelled);
    EXPECT_EQ(Warnings().size(), 1);
    EXPECT_TRUE(documents_.empty());
    EXPECT_FALSE(saved_.has_value());
}

}  // namespace
}  // namespace vektrum
