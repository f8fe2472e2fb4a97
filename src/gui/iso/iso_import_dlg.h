// Dialog 109, "Импорт программы в коде ISO": the three machine parameters of the ISO import.
// Its OK button runs the whole conversion (iso::ImportIso) in a worker thread with the wait
// cursor; a conversion that takes longer than half a second shows a progress bar with the
// button "Отмена". The question of the import is asked on the interface thread while the
// worker waits. A parameter out of range keeps the dialog open with its message, any other
// failure closes it without a result, and so does a cancel.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "core/iso/import_driver.h"
#include "gui/iso/import_run.h"

class QLineEdit;
class QProgressDialog;
class QPushButton;

class QWidget;

namespace vektrum::inline gui::inline widgets {
class Prompts;
}  // namespace vektrum::inline gui::inline widgets

namespace vektrum::inline gui::inline import_ui {

class CIsoImportDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 109;
    static constexpr int kEditMaxFrequency = 1001;  // A
    static constexpr int kEditBrakeTime = 1002;     // T
    static constexpr int kEditMaxJump = 1003;       // J

    // `isoPath` is the ISO program's path as the file system spells it (local 8-bit bytes).
    // `prompts` shows the import's messages (caption "Ошибка") and asks its one question, owned
    // by the parent (by the dialog when it has none).
    CIsoImportDlg(std::string isoPath, Prompts& prompts, QWidget* parent = nullptr);

    // The imported program, once the dialog has ended with Accepted.
    ImportedProgram& Program() { return program_; }
    // True when the dialog ended because the conversion refused the program (not the user).
    bool Refused() const { return refused_; }

    // Edit 1001, 1002 or 1003; nullptr for any other id.
    QLineEdit* Edit(int id) const;
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // How long a conversion runs before its progress bar shows (500 ms).
    void SetProgressDelay(int ms) { run_.SetProgressDelay(ms); }

    // OK: the conversion driver.
    void accept() override;
    // Cancel; while a conversion runs, Escape and closing the window cancel the conversion.
    void reject() override;

signals:
    // The progress bar has just been shown (its cancel button reads "Отмена").
    void progressShown(QProgressDialog* progress);

private:
    std::string isoPath_;
    Prompts& prompts_;
    ImportedProgram program_;
    bool refused_ = false;
    QLineEdit* edits_[3] = {};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ImportRun run_{*this};
};

// File > Импорт > "ISO" (command 132): asks for the ISO program, checks that it opens, runs the
// parameter dialog and hands the imported program to a new document. The file is chosen and
// the messages are shown through the prompts; the main window supplies the new document as a
// hook, so the command runs the same with scripted steps in tests.

struct ImportIsoHooks {
    // Runs the parameter dialog modally; returns its result code. Default: exec().
    std::function<int(CIsoImportDlg& dlg)> runDialog;
    // Makes a new document (the application's NewDocument) and gives it the imported program
    // (LoadImportedText: the program text, marked modified; it may take the text). Returns false when
    // no document window came of it.
    std::function<bool(ImportedProgram& program)> newDocumentWithProgram;
};

enum class ImportIsoOutcome {
    Cancelled,   // the file dialog or the parameter dialog was cancelled
    CannotOpen,  // "Не могу открыть файл '…'." was shown
    Refused,     // the conversion refused the program (its message was shown)
    NoDocument,  // converted, but no new document window came of it
    Imported,    // a new document holds the imported program
};

ImportIsoOutcome OnImportIso(QWidget* parent, Prompts& prompts, ImportIsoHooks hooks);

}  // namespace vektrum::inline gui::inline import_ui
