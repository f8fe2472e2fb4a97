// What the import dialogs share while their OK button runs the import: the wait cursor, the
// import's question asked through the prompts on the interface thread, and the run of the import
// in a worker thread with a progress bar and "Отмена".
#pragma once

#include <QApplication>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/iso/import_driver.h"
#include "core/iso/import_questions.h"

class QDialog;
class QProgressDialog;
class QWidget;

namespace vektrum::inline gui::inline widgets {
class Prompts;
}  // namespace vektrum::inline gui::inline widgets

namespace vektrum::inline gui::inline import_ui {

// What an import hands to its new document: the program text (the header line and the block
// lines) and its count of block lines.
struct ImportedProgram {
    std::string text;
    std::size_t blocks = 0;
};

// The wait cursor for as long as the conversion runs; lifted while a message box is up.
// Before the dialog opens: true when the chosen file can be read (a regular file of a size a
// program can have); otherwise the reason is shown and the import does not start. Never waits on
// a FIFO or a device.
bool ProbeImportFile(QWidget* parent, Prompts& prompts, const QString& path);

class WaitCursor {
public:
    WaitCursor() { Set(); }
    ~WaitCursor() { Lift(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Set() {
        if (!on_) QApplication::setOverrideCursor(Qt::WaitCursor);
        on_ = true;
    }
    void Lift() {
        if (on_) QApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = false;
};

// The import's question, asked through the prompts on the interface thread (the thread of
// `owner`); a worker that asks waits for the answer.
class PromptQuestions final : public iso::ImportQuestions {
public:
    PromptQuestions(Prompts& prompts, QWidget* owner, WaitCursor& cursor)
        : prompts_(prompts), owner_(owner), cursor_(cursor) {}
    bool ContinueAboveMaxFrequency(std::string_view message) override;

private:
    Prompts& prompts_;
    QWidget* owner_;
    WaitCursor& cursor_;
};

// The import behind a dialog's OK button. It runs in a worker thread while the interface thread
// keeps the windows alive: the dialog's buttons and edits are held, and once the import has run
// longer than the delay (500 ms) a progress bar with the button "Отмена" shows over the dialog.
// Отмена, Escape and closing the dialog (its reject() calls Cancel()) stop the import, which then
// ends as Cancelled.
class ImportRun {
public:
    explicit ImportRun(QDialog& dialog) : dialog_(dialog) {}
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    void SetProgressDelay(int ms) { delayMs_ = ms; }
    bool Running() const { return cancel_ != nullptr; }
    // While an import runs: asks it to stop.
    void Cancel() {
        if (cancel_) cancel_->store(true);
    }

    // Runs `import`, which reports to the progress it is given, and returns its result. `shown`
    // hears of the progress bar as it shows (the cursor is lifted then).
    iso::ImportResult Run(WaitCursor& cursor,
                          const std::function<iso::ImportResult(iso::ImportProgress&)>& import,
                          const std::function<void(QProgressDialog*)>& shown);

private:
    QDialog& dialog_;
    int delayMs_ = 500;
    std::atomic<bool>* cancel_ = nullptr;  // the cancel request of the import running now
};

}  // namespace vektrum::inline gui::inline import_ui
