// "Импорт G-кода (CAM)": the parameters of the conversion of CAM G-code (units per mm, rapid
// feed, chord tolerance) and the ISO import's three machine parameters. Its OK button converts
// the program, lists the skipped words, and runs the ISO import on the converted records in a
// worker thread (progress bar with "Отмена" after half a second, as in the ISO import).
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "gui/iso/import_run.h"
#include "gui/iso/iso_import_dlg.h"

class QLineEdit;
class QProgressDialog;
class QPushButton;
class QWidget;

namespace vektrum::inline gui::inline widgets {
class Prompts;
}  // namespace vektrum::inline gui::inline widgets

namespace vektrum::inline gui::inline import_ui {

// The six fields as the user typed them; remembered between imports by the caller.
struct GcodeImportTexts {
    QString unitsPerMm = QStringLiteral("100");
    QString rapidFeed = QStringLiteral("1000");
    QString chordTol = QStringLiteral("0.01");
    QString maxFrequency, brakeTime, maxJump;  // A, T, J: as in the ISO import, empty at first
};

class CGcodeImportDlg : public QDialog {
    Q_OBJECT
public:
    enum Field { kUnitsPerMm, kRapidFeed, kChordTol, kMaxFrequency, kBrakeTime, kMaxJump, kFieldCount };

    // `prompts` shows the messages (caption "Ошибка"), asks the import's question and, before the
    // import runs, whether to go on after the list of skipped words (caption "Предупреждение";
    // No keeps the dialog open). Owned by the parent (by the dialog when it has none).
    CGcodeImportDlg(QString gcodePath, const GcodeImportTexts& texts, Prompts& prompts,
                    QWidget* parent = nullptr);

    ImportedProgram& Program() { return program_; }  // once ended with Accepted
    bool Refused() const { return refused_; }        // ended because the program was refused
    GcodeImportTexts Texts() const;

    QLineEdit* Edit(Field f) const { return edits_[f]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // How long the import runs before its progress bar shows (500 ms).
    void SetProgressDelay(int ms) { run_.SetProgressDelay(ms); }

    void accept() override;
    // Cancel; while the import runs, Escape and closing the window cancel the import.
    void reject() override;

signals:
    // The import's progress bar has just been shown (its cancel button reads "Отмена").
    void progressShown(QProgressDialog* progress);

private:
    void Focus(Field f);
    QWidget* Owner();

    QString path_;
    Prompts& prompts_;
    ImportedProgram program_;
    bool refused_ = false;
    std::array<QLineEdit*, kFieldCount> edits_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ImportRun run_{*this};
};

// File > Импорт > "G-код (CAM)...": asks for the program through the prompts, runs the dialog
// with the remembered fields, remembers them, and hands the imported program to a new document.
struct ImportGcodeHooks {
    std::function<int(CGcodeImportDlg& dlg)> runDialog;  // default: exec()
    // As in the ISO import: a new document holding the imported program; false when none came of it.
    std::function<bool(ImportedProgram& program)> newDocumentWithProgram;
    std::function<GcodeImportTexts()> loadTexts;  // default: GcodeImportTexts{}
    // Called with the fields whenever the conversion ran (imported or refused).
    std::function<void(const GcodeImportTexts&)> saveTexts;
};

ImportIsoOutcome OnImportGcode(QWidget* parent, Prompts& prompts, ImportGcodeHooks hooks);

}  // namespace vektrum::inline gui::inline import_ui
