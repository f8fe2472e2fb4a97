/*
 * Watches the main window's drag and drop events and, when they carry URLs of local files, takes
 * them over and passes each file path to the open callback.
 */
#include "gui/shell/file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace vektrum::shell {
namespace {

// Local files among dropped URLs.
QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    // No URLs gives an empty list; other URLs are left out, so a mixed drop yields only its local
    // files.
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    return files;
}

}  // namespace

FileDropOpener::FileDropOpener(QWidget* window, std::function<void(const QString& path)> open)
    : QObject(window), window_(window), open_(std::move(open)) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

FileDropOpener::~FileDropOpener() = default;

bool FileDropOpener::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        // Accepting both enter and move keeps the drop allowed while the pointer moves over the
        // window.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(event);
            if (!DroppedFiles(e->mimeData()).isEmpty()) {
                e->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QStringList files = DroppedFiles(e->mimeData());
            if (!files.isEmpty()) {
                e->acceptProposedAction();
                // Files are opened one after another in the order of the dropped URLs.
                for (const QString& f : files) open_(f);
                return true;
            }
        }
    }
    // Drags without local files, and all other events, go on as usual.
    return QObject::eventFilter(watched, event);
}

}  // namespace vektrum::shell
