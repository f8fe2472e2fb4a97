/*
 * Builds and runs the main window. The constructor makes the toolbar, the status bar with its
 * caret-position and lock-key panes, the input-panel dock and the document area. Every command
 * from the action table goes through OnCommand to a handler kept in handlers_ by command number,
 * and SetCommandHandler lets other objects add or replace handlers. When the active document
 * window changes, OnActiveFrameChanged swaps the menu set and refreshes command states, the caret
 * pane and the caption. Window geometry, dock state and the panel and DNC toggles are read from
 * and written to the settings.
 */
#include "gui/shell/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "core/document/line_ops.h"
#include "gui/document/enter_dlg.h"
#include "gui/document/vektrum_doc.h"
#include "gui/document/vektrum_view.h"
#include "gui/listings/dnc_view.h"
#include "gui/shell/about_dlg.h"
#include "gui/shell/action_table.h"
#include "gui/shell/app_settings.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/command_table.h"
#include "gui/shell/document_area.h"
#include "gui/shell/find_dlg.h"
#include "gui/shell/lock_keys_qt.h"
#include "gui/shell/panel_dock.h"
#include "gui/shell/program_panels.h"
#include "gui/shell/resources_qt.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline shell {
namespace {

const QString kIdlePrompt = QStringLiteral("Для вызова справки, нажмите F1");
const QString kContextHelpPrompt = QStringLiteral("Выбрать объект, для которого требуется вызов справки");
// Items added at run time carry a tag in data(), so the next fill can find and remove them without
// touching the fixed items of the same popup.
constexpr int kMruTag = 0x4D52;  // marks the recent-file items of a File popup
// The same marking for the entries, and the separator, of a Window popup's list of windows.
constexpr int kWindowListTag = 0x574C;

}  // namespace

CMainFrame::CMainFrame(Prompts& prompts, QWidget* parent) : QMainWindow(parent), prompts_(prompts) {
    setWindowTitle(kMainTitle);
    setWindowIcon(shell::ProgramIcon());
    actions_ = new ActionTable(this);

    toolbar_ = new QToolBar(QStringLiteral("Панель инструментов"), this);
    toolbar_->setObjectName(QStringLiteral("toolbar%1").arg(cmd::kViewToolbar));
    toolbar_->setIconSize(QSize(16, 16));
    actions_->FillToolBar(toolbar_);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    QStatusBar* status = statusBar();
    caretPos_ = new QLabel(status);
    caretPos_->setObjectName(QStringLiteral("caretPosition"));
    status->addPermanentWidget(caretPos_);
    QLabel* panes[3] = {};
    int pane = 0;
    // Order matters: panes[0], panes[1] and panes[2] are handed on as caps, num and scroll.
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(QString::fromLatin1(indicator), status);
        label->setEnabled(false);  // unknown until the lock-key service tells
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        status->addPermanentWidget(label);
        panes[pane++] = label;
    }
    // Owned by the frame through its parent, so no pointer is kept.
    new shell::LockKeyIndicators(panes[0], panes[1], panes[2], shell::QueryLockKeys, this);
    status->showMessage(kIdlePrompt);
    // Whenever a temporary message is cleared, the idle prompt comes back, so the bar is never
    // left empty.
    connect(status, &QStatusBar::messageChanged, this, [status](const QString& m) {
        if (m.isEmpty()) status->showMessage(kIdlePrompt);
    });

    dock_ = new PanelDock(this);
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // The document area needs the dock's panel, so the dock is made first.
    docs_ = new DocumentArea(mdi_, dock_->Panel(), prompts_, this);
    // The panel works on the text view of whichever document is active when it asks, and on
    // nothing while no document is open.
    dock_->Panel()->SetTargetProvider([this]() -> PanelTarget* {
        CChildFrame* f = ActiveFrame();
        return f ? f->TextView() : nullptr;
    });
    connect(dock_->Panel(), &CEnterDlg::axisToggled, this, [this] {
        if (CChildFrame* f = ActiveFrame()) f->DncView()->ClearAxisChoice();
    });
    connect(docs_, &DocumentArea::activeFrameChanged, this, &CMainFrame::OnActiveFrameChanged);
    connect(docs_, &DocumentArea::titleChanged, this, &CMainFrame::UpdateTitle);
    connect(docs_, &DocumentArea::fileUsed, this, [](const QString& path) { settings::AddRecentFile(path); });

    connect(actions_, &ActionTable::triggered, this, &CMainFrame::OnCommand);
    for (int menuId : {cmd::kMainMenu, cmd::kChildMenu}) {
        QMenu* file = actions_->FilePopup(menuId);
        connect(file, &QMenu::aboutToShow, this, [this, file, menuId] { FillRecentFiles(file, menuId); });
        if (QMenu* window = actions_->WindowPopup(menuId))
            connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowList(window); });
    }
    // Given a function rather than a window, so searches always act on the document active at that
    // moment.
    search_ = new SearchCommands(this, status, [this] { return ActiveFrame(); });
    InstallHandlers();
    panels_ = new ProgramPanels(this);
    // Called with no frame, so the main menu set and the command states are in place before any
    // document opens.
    OnActiveFrameChanged(nullptr);
    // This size is only a default: the geometry restored next overrides it whenever settings hold
    // one.
    resize(1000, 700);
    // Where the window and the panel were when the program last closed.
    restoreGeometry(settings::ReadBytes(settings::kWindowGeometry));
    restoreState(settings::ReadBytes(settings::kWindowState));
    // The toolbar is shown whatever the restored state said.
    toolbar_->show();
    // The panel's visibility follows the kEnter toggle rather than the restored dock state.
    dock_->Dock()->setVisible(settings::ReadToggle(settings::kEnter));
}

CMainFrame::~CMainFrame() {
    // The document windows go after this part of the frame: they no longer reach it.
    for (QMdiSubWindow* w : mdi_->subWindowList()) disconnect(w, nullptr, this, nullptr);
}

CEnterDlg* CMainFrame::Panel() const { return dock_->Panel(); }
CChildFrame* CMainFrame::ActiveFrame() const { return docs_->ActiveFrame(); }

void CMainFrame::OnCommand(int id) {
    const auto it = handlers_.find(id);
    // An unknown number or an empty handler is ignored.
    if (it != handlers_.end() && it->second) it->second();
}

void CMainFrame::SetCommandHandler(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
    // Enabled states depend on HasCommandHandler, so they are recomputed after every change.
    UpdateCommandStates();
}

void CMainFrame::InstallHandlers() {
    // Wraps an action so it runs only when a document window is active, receiving that window;
    // with none active the command does nothing.
    auto active = [this](auto fn) {
        return [this, fn] {
            if (CChildFrame* f = ActiveFrame()) fn(f);
        };
    };
    handlers_[cmd::kFileNew] = [this] { docs_->NewDocument(); };
    handlers_[cmd::kFileOpen] = [this] { OnOpen(); };
    handlers_[cmd::kFileClose] = active([](CChildFrame* f) { f->close(); });
    handlers_[cmd::kFileSaveAs] = active([](CChildFrame* f) { f->Save(); });
    handlers_[cmd::kChangeSigns] = active([](CChildFrame* f) { f->TextView()->ChangeSigns(); });
    handlers_[cmd::kEditFind] = [this] { search_->Find(); };
    handlers_[cmd::kEditRepeat] = [this] { search_->FindAgain(false); };
    handlers_[cmd::kFindPrevious] = [this] { search_->FindAgain(true); };
    handlers_[cmd::kGoToBlock] = [this] { search_->GoToBlock(); };
    handlers_[cmd::kEditUndo] = active([](CChildFrame* f) { f->TextView()->Undo(); });
    handlers_[cmd::kEditRedo] = active([](CChildFrame* f) { f->TextView()->Redo(); });
    handlers_[cmd::kEditCopy] = active([](CChildFrame* f) {
        if (LineViewWidget* page = f->ActivePage()) page->Copy();
    });
    handlers_[cmd::kWindowCascade] = [this] { mdi_->cascadeSubWindows(); };
    handlers_[cmd::kWindowTile] = [this] { mdi_->tileSubWindows(); };
    handlers_[cmd::kWindowArrange] = [] {};  // no icons to arrange: windows are not minimised to icons
    handlers_[cmd::kAppAbout] = [this] { OnAbout(); };
    handlers_[cmd::kAppExit] = [this] { close(); };
    handlers_[cmd::kViewToolbar] = [this] {
        // Flips visibility, then refreshes the check marks in both menu sets.
        toolbar_->setVisible(toolbar_->isHidden());
        UpdateCommandStates();
    };
    handlers_[cmd::kViewStatusBar] = [this] {
        statusBar()->setVisible(statusBar()->isHidden());
        UpdateCommandStates();
    };
    handlers_[cmd::kViewPanel] = [this] { OnViewPanel(); };
    handlers_[cmd::kViewDnc] = [this] { OnViewDnc(); };
}

void CMainFrame::OnActiveFrameChanged(CChildFrame* frame) {
    static const char kCaptionWatched[] = "vektrumCaptionWatched";
    // The property marks a frame as already connected, so activating it again adds no duplicate
    // connections and no repeated updates.
    if (frame && !frame->property(kCaptionWatched).toBool()) {
        frame->setProperty(kCaptionWatched, true);
        connect(frame, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::UpdateTitle);
        // Undo and redo are enabled as the document's steps allow.
        connect(frame->GetDocument(), &CVektrumDoc::textChanged, this, [this, frame] {
            // Signals from a document in the background are ignored; its states are computed when
            // it becomes active.
            if (frame == ActiveFrame()) UpdateCommandStates();
        });
        connect(frame, &CChildFrame::caretMoved, this, [this, frame] {
            if (frame != ActiveFrame()) return;
            UpdateCaretPosition();
            // Copy is enabled only while the active page has a selection.
            actions_->SetEnabled(cmd::kEditCopy, frame->ActivePage() && frame->ActivePage()->HasSelection());
        });
    }
    // An active document window selects the child menu set; none selects the main menu set.
    actions_->ShowMenus(menuBar(), frame ? cmd::kChildMenu : cmd::kMainMenu);
    UpdateFrameMenu();
    UpdateCommandStates();
    UpdateCaretPosition();
    UpdateTitle();
}

void CMainFrame::UpdateCaretPosition() {
    CChildFrame* f = ActiveFrame();
    LineViewWidget* page = f ? f->ActivePage() : nullptr;
    if (!page) {
        // No page leaves the pane empty.
        caretPos_->clear();
        return;
    }
    const LinePos at = page->Caret();
    const QString column = QStringLiteral("столбец %1").arg(at.column + 1);
    if (page != f->TextView()) {
        caretPos_->setText(QStringLiteral("Строка %1, %2").arg(at.line + 1).arg(column));
        return;
    }
    const std::optional<std::size_t> block = BlockNumber(f->TextView()->Lines().line(at.line));
    caretPos_->setText(block && at.line > 0 ? QStringLiteral("Кадр %1, %2").arg(*block).arg(column)
                                            : QStringLiteral("Кадр -, %1").arg(column));
}

void CMainFrame::UpdateFrameMenu() {
    if (QAction* dnc = actions_->CurrentItem(cmd::kViewDnc))
        dnc->setChecked(settings::ReadToggle(settings::kDnc));
    if (QAction* panel = actions_->CurrentItem(cmd::kViewPanel))
        panel->setChecked(settings::ReadToggle(settings::kEnter));
}

// The caption is the program's title followed by the active document's: "<title> - [new1]"
// while its window is maximised, "<title> - new1" otherwise. The area writes the maximised
// form itself, and puts back the plain title when the window is restored; the caption is set
// once the area is done, and the same way whatever it did.
void CMainFrame::UpdateTitle() {
    // Calls within the same pass of the event loop are merged: only the first queues an update.
    // That update runs after the pass, once the document area has finished its own caption
    // changes.
    if (titleQueued_) return;
    titleQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        titleQueued_ = false;
        CChildFrame* f = ActiveFrame();
        QString title = kMainTitle;
        if (f && f->isMaximized())
            title += QStringLiteral(" - [%1]").arg(f->ShownTitle());
        else if (f)
            title += QStringLiteral(" - %1").arg(f->ShownTitle());
        // The title is set only when it differs.
        if (windowTitle() != title) setWindowTitle(title);
    });
}

void CMainFrame::UpdateCommandStates() {
    CChildFrame* frame = ActiveFrame();
    const bool hasDoc = frame != nullptr;
    const bool completeDnc = frame && frame->DncView()->CompleteCode() != nullptr;
    CVektrumDoc* doc = hasDoc ? frame->GetDocument() : nullptr;
    LineViewWidget* page = hasDoc ? frame->ActivePage() : nullptr;
    // Every row of the command table is set each time. A row is enabled only when its use
    // condition holds and a handler is installed, so a command with no handler stays disabled even
    // when usable.
    for (const CommandRow& row : Commands()) {
        bool usable = false;
        switch (row.use) {
            case CommandUse::Always:
                usable = true;
                break;
            case CommandUse::WithDocument:
                usable = hasDoc;
                break;
            case CommandUse::WithSelection:
                usable = page && page->HasSelection();
                break;
            case CommandUse::WithUndo:
                usable = doc && doc->CanUndo();
                break;
            case CommandUse::WithRedo:
                usable = doc && doc->CanRedo();
                break;
            case CommandUse::WithCompleteDncCode:
                usable = completeDnc;
                break;
            // Never rows stay disabled.
            case CommandUse::Never:
                break;
        }
        actions_->SetEnabled(row.id, usable && HasCommandHandler(row.id));
    }
    for (int menuId : {cmd::kMainMenu, cmd::kChildMenu}) {
        // Both menu sets are updated, so the marks are right whichever set is shown next.
        actions_->MenuItem(menuId, cmd::kViewToolbar)->setChecked(!toolbar_->isHidden());
        actions_->MenuItem(menuId, cmd::kViewStatusBar)->setChecked(!statusBar()->isHidden());
    }
}

void CMainFrame::OnViewPanel() {
    QAction* item = actions_->CurrentItem(cmd::kViewPanel);
    // The check mark is flipped first, and dock_->Toggle receives the state from before the flip.
    const bool wasChecked = item->isChecked();
    item->setChecked(!wasChecked);
    dock_->Toggle(wasChecked);
}

void CMainFrame::OnViewDnc() {
    CChildFrame* frame = ActiveFrame();
    QAction* item = actions_->CurrentItem(cmd::kViewDnc);
    const bool wasChecked = item->isChecked();
    item->setChecked(!wasChecked);
    if (frame) {
        // With a document open, its DNC page is removed or inserted, and the setting is written
        // only if that works. Without a document, only the setting changes.
        const bool ok = wasChecked ? frame->RemoveDncPage() : frame->InsertDncPage();
        if (!ok) return;
    }
    settings::WriteToggle(settings::kDnc, !wasChecked);
}

void CMainFrame::OnOpen() {
    // An empty path, such as a cancelled dialog, opens nothing.
    const QString path = prompts_.AskOpenFile(this);
    if (!path.isEmpty()) docs_->OpenDocumentFile(path);
}

void CMainFrame::OnAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

void CMainFrame::FillRecentFiles(QMenu* file, int menuId) {
    // Entries from the previous opening are removed and deleted later, so none is destroyed while
    // still in use.
    for (QAction* a : file->actions())
        if (a->data().toInt() == kMruTag) {
            file->removeAction(a);
            a->deleteLater();
        }
    QAction* placeholder = actions_->RecentPlaceholder(menuId);
    const QStringList recent = settings::ReadRecentFiles();
    // The placeholder shows only for an empty list. The entries are inserted before it in list
    // order, numbered from 1 as mnemonics.
    placeholder->setVisible(recent.isEmpty());
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        // A "&" of the path is shown as itself, not taken for a mnemonic.
        QString shown = settings::AbbreviatePath(path);
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), file);
        a->setData(kMruTag);
        // The status tip of entry i is the prompt of command kFileMru1 + i.
        a->setStatusTip(ActionTable::Prompt(cmd::kFileMru1 + i));
        connect(a, &QAction::triggered, this, [this, path] {
            // An entry whose file can no longer be opened is dropped from the list.
            if (!docs_->OpenDocumentFile(path)) settings::RemoveRecentFile(path);
        });
        file->insertAction(placeholder, a);
    }
}

void CMainFrame::FillWindowList(QMenu* window) {
    for (QAction* a : window->actions())
        if (a->data().toInt() == kWindowListTag) {
            window->removeAction(a);
            a->deleteLater();
        }
    const auto& frames = docs_->Frames();
    // With no documents there is no separator and no entries.
    if (frames.isEmpty()) return;
    // The separator carries the tag too, so it goes with the entries on the next fill.
    window->addSeparator()->setData(kWindowListTag);
    for (int i = 0; i < frames.size(); ++i) {
        CChildFrame* f = frames[i];
        QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(f->GetDocument()->Title()));
        a->setData(kWindowListTag);
        a->setCheckable(true);
        // Only the active window's entry is checked.
        a->setChecked(f == ActiveFrame());
        connect(a, &QAction::triggered, this, [this, f] {
            // The frame may have closed between filling the menu and the click; then nothing
            // happens.
            if (docs_->Frames().contains(f)) docs_->Activate(f);
        });
    }
}

bool CMainFrame::event(QEvent* e) {
    // Entering the context-help mode shows its prompt, and leaving it brings back the idle prompt;
    // the event still goes on to QMainWindow.
    if (e->type() == QEvent::EnterWhatsThisMode) statusBar()->showMessage(kContextHelpPrompt);
    if (e->type() == QEvent::LeaveWhatsThisMode) statusBar()->showMessage(kIdlePrompt);
    return QMainWindow::event(e);
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // When CloseAll fails, meaning a document did not close, the window stays open and nothing is
    // written.
    if (!docs_->CloseAll()) {
        e->ignore();
        return;
    }
    // Geometry and state are saved only when the close goes through; the constructor restores them
    // at the next start.
    settings::WriteBytes(settings::kWindowGeometry, saveGeometry());
    settings::WriteBytes(settings::kWindowState, saveState());
    e->accept();
}

}  // namespace vektrum::gui::shell
