/*
 * Provides the helpers shared by the import dialogs: probing the chosen file, asking the import's
 * question on the interface thread, and running the import on a worker while the interface thread
 * spins an event loop. SharedProgress is the state shared during Run. The worker writes permille
 * and reads cancelled; on the interface side the tick timer reads permille, and the bar's Отмена
 * and ImportRun::Cancel set cancelled.
 */
#include "gui/iso/import_run.h"

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <memory>
#include <vector>

#include "core/formats/file_io.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline import_ui {

bool ProbeImportFile(QWidget* parent, Prompts& prompts, const QString& path) {
    const std::string local = QFile::encodeName(path).toStdString();
    const FileError error = ProbeReadableFile(local);
    // Only FileError::None lets the import go ahead; any other error is shown with its reason.
    if (error == FileError::None) return true;
    prompts.ShowError(parent, kErrorCaption,
                      QString::fromStdString(MsgCannotRead(path.toStdString(), error)));
    return false;
}

namespace {

// The worker's side of the progress bar: the share done, and the cancel request.
class SharedProgress final : public iso::ImportProgress {
public:
    bool Continue(double done) override {
        // done is a fraction, so 0.4567 stores 456, which matches the bar's range of 0 to 1000.
        permille.store(static_cast<int>(done * 1000), std::memory_order_relaxed);
        // Returning false asks the import to stop.
        return !cancelled.load(std::memory_order_relaxed);
    }
    std::atomic<int> permille{0};
    std::atomic<bool> cancelled{false};
};

}  // namespace

bool PromptQuestions::ContinueAboveMaxFrequency(std::string_view message) {
    bool yes = false;
    auto ask = [&] {
        // The cursor is lifted while the box is up and set again afterwards.
        cursor_.Lift();
        yes = prompts_.AskYesNoError(owner_, kErrorCaption,
                                     QString::fromUtf8(message.data(), qsizetype(message.size()))) ==
              Answer::Yes;
        cursor_.Set();
    };
    // On the interface thread the question is asked directly. From the worker,
    // BlockingQueuedConnection runs ask on the owner's thread and blocks the worker until it
    // returns, so yes is already set when it is returned.
    if (QThread::currentThread() == owner_->thread())
        ask();
    else
        QMetaObject::invokeMethod(owner_, ask, Qt::BlockingQueuedConnection);
    return yes;
}

iso::ImportResult ImportRun::Run(WaitCursor& cursor,
                                 const std::function<iso::ImportResult(iso::ImportProgress&)>& import,
                                 const std::function<void(QProgressDialog*)>& shown) {
    SharedProgress progress;
    iso::ImportResult result;
    QEventLoop loop;
    // The thread writes result and reads progress by reference; worker->wait() below keeps both
    // alive until it ends.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = import(progress); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);

    // The dialog's own buttons and edits wait while the import runs.
    const QList<QPushButton*> buttons = dialog_.findChildren<QPushButton*>();
    std::vector<QLineEdit*> edits;
    // Edits that were already read-only are skipped, so hold(false) does not make them editable.
    for (QLineEdit* e : dialog_.findChildren<QLineEdit*>())
        if (!e->isReadOnly()) edits.push_back(e);
    auto hold = [&](bool held) {
        for (QPushButton* b : buttons) b->setEnabled(!held);
        for (QLineEdit* e : edits) e->setReadOnly(held);
    };

    QProgressDialog bar(dialog_.windowTitle() + QStringLiteral("..."), QStringLiteral("Отмена"), 0, 1000,
                        &dialog_);
    bar.setWindowTitle(dialog_.windowTitle());
    bar.setWindowModality(Qt::WindowModal);
    bar.setMinimumDuration(0);
    bar.setAutoClose(false);
    bar.setAutoReset(false);
    bar.hide();
    // Отмена raises the same flag that Cancel() does.
    QObject::connect(&bar, &QProgressDialog::canceled, &bar, [&] { progress.cancelled = true; });
    QTimer showBar;
    showBar.setSingleShot(true);
    QObject::connect(&showBar, &QTimer::timeout, &bar, [&] {
        // If the import finished before the delay ran out, the bar never shows.
        if (worker->isFinished()) return;
        cursor.Lift();
        bar.show();
        if (shown) shown(&bar);
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &bar,
                     [&] { bar.setValue(progress.permille.load(std::memory_order_relaxed)); });

    hold(true);
    // A non-null cancel_ makes Running() true for the length of the run.
    cancel_ = &progress.cancelled;
    worker->start();
    showBar.start(delayMs_);
    tick.start(50);
    // The event loop keeps the windows responding and can serve the worker's blocking question; it
    // is skipped if the worker has already finished.
    if (!worker->isFinished()) loop.exec();
    // Joins the worker whatever way the loop ended.
    worker->wait();
    tick.stop();
    showBar.stop();
    bar.hide();
    cancel_ = nullptr;
    hold(false);
    return result;
}

}  // namespace vektrum::inline gui::inline import_ui
