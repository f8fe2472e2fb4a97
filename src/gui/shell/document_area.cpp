/*
 * Keeps the list of open document windows and which one is current, in step with the MDI area's
 * own activation. Every window is made by MakeFrame, which wires its signals, adds it to the area
 * and makes it current; SetCurrent deactivates the old window before activating the new one and
 * then announces the change. Closing removes a window from the list and passes the current role to
 * the most recently made window that is left.
 */
#include "gui/shell/document_area.h"

#include <QFileInfo>
#include <QMdiArea>

#include "gui/document/document_prompts.h"
#include "gui/document/vektrum_doc.h"
#include "gui/listings/dnc_view.h"
#include "gui/shell/child_frame.h"

namespace vektrum::inline gui::inline shell {

DocumentArea::DocumentArea(QMdiArea* area, CEnterDlg* panel, Prompts& prompts, QWidget* messageOwner)
    : QObject(area), area_(area), panel_(panel), prompts_(prompts), owner_(messageOwner) {
    connect(area_, &QMdiArea::subWindowActivated, this, &DocumentArea::OnSubWindowActivated);
}

CChildFrame* DocumentArea::MakeFrame(CVektrumDoc* doc) {
    auto* frame = new CChildFrame(doc, panel_, prompts_, owner_);
    connect(frame, &CChildFrame::closing, this, &DocumentArea::OnClosing);
    connect(doc, &CVektrumDoc::fileUsed, this, &DocumentArea::fileUsed);
    // The caption follows the title and the unsaved mark.
    const auto caption = [this, frame] {
        // Changes of a window in the background are not announced.
        if (frame == current_) emit titleChanged();
    };
    connect(doc, &CVektrumDoc::titleChanged, this, caption);
    connect(doc, &CVektrumDoc::modifiedChanged, this, caption);
    area_->addSubWindow(frame);
    frames_.append(frame);
    frame->showMaximized();
    SetCurrent(frame);
    return frame;
}

CChildFrame* DocumentArea::NewDocument() {
    auto* doc = new CVektrumDoc;
    // The counter is raised first, so the first untitled document is new1 and no number is used
    // twice in a run.
    doc->SetTitle(QStringLiteral("new%1").arg(++untitled_));
    CChildFrame* frame = MakeFrame(doc);
    doc->OnNewDocument();
    // MakeFrame has already made the new window current, so this clears the new window's axis
    // choice.
    if (current_) current_->DncView()->ClearAxisChoice();
    return frame;
}

CChildFrame* DocumentArea::OpenDocumentFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    for (CChildFrame* f : frames_) {
        // Documents without a path never match; the given path is made absolute before the
        // comparison.
        if (!f->GetDocument()->PathName().isEmpty() && f->GetDocument()->PathName() == full) {
            Activate(f);
            return f;
        }
    }
    auto* doc = new CVektrumDoc;
    doc->SetTitle(QFileInfo(path).fileName());
    CChildFrame* frame = MakeFrame(doc);
    if (const DocOutcome out = doc->OnOpenDocument(path); !out.ok) {
        ShowFailure(prompts_, owner_, out);
        frame->close();  // nothing unsaved: closes without a question
        return nullptr;
    }
    return frame;
}

void DocumentArea::Activate(CChildFrame* frame) { SetCurrent(frame); }

void DocumentArea::SetCurrent(CChildFrame* frame) {
    // Returning on the same window ends the round trip setActiveSubWindow starts: the area reports
    // the activation back through OnSubWindowActivated, and by then current_ is already this
    // window.
    if (frame == current_) return;
    if (current_) current_->Deactivate();
    current_ = frame;
    if (frame) {
        frame->Activate();
        if (area_->activeSubWindow() != frame) area_->setActiveSubWindow(frame);
    }
    emit activeFrameChanged(frame);
}

void DocumentArea::OnSubWindowActivated(QMdiSubWindow* w) {
    auto* frame = qobject_cast<CChildFrame*>(w);
    if (!frame || !frames_.contains(frame)) return;  // the area lost the focus, or a window closes
    SetCurrent(frame);
}

void DocumentArea::OnClosing(CChildFrame* frame) {
    frames_.removeOne(frame);
    if (frame != current_) return;
    current_->Deactivate();
    current_ = nullptr;
    SetCurrent(frames_.isEmpty() ? nullptr : frames_.last());
    // With no window left, SetCurrent(nullptr) returns at once because current_ is already
    // nullptr, so the signal is sent here.
    if (frames_.isEmpty()) emit activeFrameChanged(nullptr);
}

bool DocumentArea::CloseAll() {
    // A copy, because closing a window takes it out of frames_ while the loops run.
    const QList<CChildFrame*> frames = frames_;
    CChildFrame* const wasActive = current_;
    // Every changed document is asked about before any window goes: Cancel at one of the
    // questions leaves all windows open.
    for (CChildFrame* f : frames) {
        if (!f->GetDocument()->IsModified()) continue;
        Activate(f);  // the question is about the document in front
        if (!f->AskToSave()) {
            Activate(wasActive);
            return false;
        }
    }
    for (CChildFrame* f : frames) f->CloseAnswered();
    return true;
}

}  // namespace vektrum::gui::shell
