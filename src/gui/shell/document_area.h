// The document management of the main window: the multiple-document area, new and opened
// documents in their windows, the active document window, and the switch of the editing
// panel's per-document state when another window becomes active.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace vektrum::inline gui::inline document {
class CEnterDlg;
class CVektrumDoc;
}  // namespace vektrum::gui::document
namespace vektrum::inline gui::inline widgets {
class Prompts;
}  // namespace vektrum::gui::widgets

namespace vektrum::inline gui::inline shell {

class CChildFrame;

class DocumentArea : public QObject {
    Q_OBJECT
public:
    // `prompts` asks the documents' questions, with message boxes owned by `messageOwner` (the
    // main window).
    DocumentArea(QMdiArea* area, CEnterDlg* panel, Prompts& prompts, QWidget* messageOwner);

    QMdiArea* Area() const { return area_; }
    // A new document, new1, new2, ..., in a new maximised window that becomes active; the
    // axis choice of its DNC view is cleared.
    CChildFrame* NewDocument();
    // Opens a file in a new window (an open document of that path is only activated).
    // nullptr when it cannot be opened; the message has been shown and the window is gone.
    CChildFrame* OpenDocumentFile(const QString& path);
    // The active document window; nullptr when none is open.
    CChildFrame* ActiveFrame() const { return current_; }
    const QList<CChildFrame*>& Frames() const { return frames_; }
    void Activate(CChildFrame* frame);
    // Closes every document window. The unsaved work of every changed document is dealt with
    // first; false, and every window still open, when the user cancelled one of the questions.
    bool CloseAll();

signals:
    // The active document window changed (nullptr: the last one closed).
    void activeFrameChanged(CChildFrame* frame);
    // A document was opened or saved under this path.
    void fileUsed(const QString& path);
    // The active document's title changed.
    void titleChanged();

private:
    CChildFrame* MakeFrame(CVektrumDoc* doc);
    void OnSubWindowActivated(QMdiSubWindow* w);
    void OnClosing(CChildFrame* frame);
    void SetCurrent(CChildFrame* frame);

    QMdiArea* area_;
    CEnterDlg* panel_;
    Prompts& prompts_;
    QWidget* owner_;
    QList<CChildFrame*> frames_;
    CChildFrame* current_ = nullptr;
    int untitled_ = 0;
};

}  // namespace vektrum::gui::shell
