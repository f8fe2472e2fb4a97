/*
 * Builds the toolpath, check and facts panels in the main window and registers their four commands
 * there. It follows the active document window, swapping its signal connections on each change.
 * The toolpath is rebuilt lazily, keyed by window, text revision and axes, and only while its dock
 * is visible. Check results and toolpath clicks lead back to a block through the window's
 * PageLink. Every change that can affect saving DNC code rechecks the main window's command
 * states.
 */
#include "gui/shell/program_panels.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/document/program_check.h"
#include "core/document/program_facts.h"
#include "core/document/toolpath.h"
#include "core/formats/file_io.h"
#include "core/listings/dnc_code.h"
#include "gui/document/enter_dlg.h"
#include "gui/document/vektrum_doc.h"
#include "gui/listings/dnc_view.h"
#include "gui/shell/action_table.h"
#include "gui/shell/app_settings.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/document_area.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/page_link.h"
#include "gui/toolpath/toolpath_dock.h"
#include "gui/toolpath/toolpath_view.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline shell {
namespace {

// Entries beyond this many are summed up in one last line: the list is for reading.
constexpr int kMaxListedProblems = 100000;

// Example: 125.5 gives minutes = floor(2.09) = 2 and "125.500 с (2 мин 5.5 с)".
QString Seconds(double s) {
    const double minutes = std::floor(s / 60);
    return QStringLiteral("%1 с (%2 мин %3 с)")
        .arg(s, 0, 'f', 3)
        .arg(minutes, 0, 'f', 0)
        .arg(s - minutes * 60, 0, 'f', 1);
}

// Letters come from the start of kAxisLetters, so an axis set of count n shows its first n
// letters, with one travel, min and max row each.
QString FactsHtml(const ProgramFacts& f) {
    const int n = AxisCount(f.axes);
    QString axes;
    for (int a = 0; a < n; ++a) axes += QLatin1Char(kAxisLetters[a]);
    QString html = QStringLiteral("<table cellspacing=4>");
    auto row = [&html](const QString& label, const QString& value) {
        html += QStringLiteral("<tr><td>%1</td><td align=right>%2</td></tr>").arg(label, value);
    };
    row(QStringLiteral("Кадров"), QString::number(f.blocks));
    row(QStringLiteral("Координаты"), axes);
    row(QStringLiteral("Записей DNC"), QString::number(f.records));
    row(QStringLiteral("Время отработки"), Seconds(f.runSeconds));
    html += QStringLiteral(
        "</table><p>По координатам:</p><table cellspacing=4>"
        "<tr><th></th><th>путь</th><th>от</th><th>до</th></tr>");
    for (std::size_t a = 0; a < static_cast<std::size_t>(n); ++a)
        html += QStringLiteral(
                    "<tr><td>%1</td><td align=right>%2</td><td align=right>%3</td>"
                    "<td align=right>%4</td></tr>")
                    .arg(QLatin1Char(kAxisLetters[a]))
                    .arg(f.travel[a])
                    .arg(f.extent[a].min)
                    .arg(f.extent[a].max);
    return html + QStringLiteral("</table>");
}

}  // namespace

ProgramPanels::ProgramPanels(CMainFrame* frame) : QObject(frame), main_(frame) {
    toolpath_ = new ToolpathDock(frame);
    toolpath_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    frame->addDockWidget(Qt::RightDockWidgetArea, toolpath_);
    frame->resizeDocks({toolpath_}, {320}, Qt::Horizontal);
    toolpath_->setVisible(settings::ReadToggle(settings::kToolpath));
    // RefreshToolpath skips a hidden dock, so the path is built when the dock becomes visible.
    connect(toolpath_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown) RefreshToolpath();
    });
    connect(toolpath_->View(), &ToolpathView::blockClicked, this, [this](std::size_t block) {
        // Ignored while no document window is active.
        if (frame_) frame_->Link()->MakeCurrent(block);
    });

    checkDock_ = new QDockWidget(QStringLiteral("Проверка программы"), frame);
    checkDock_->setObjectName(QStringLiteral("checkDock"));
    checkList_ = new QListWidget(checkDock_);
    checkList_->setUniformItemSizes(true);
    checkDock_->setWidget(checkList_);
    frame->addDockWidget(Qt::BottomDockWidgetArea, checkDock_);
    // Stays hidden until a check is run.
    checkDock_->hide();
    connect(checkList_, &QListWidget::itemDoubleClicked, this, &ProgramPanels::OnCheckEntry);

    main_->SetCommandHandler(cmd::kViewToolpath, [this] { ToggleToolpath(); });
    main_->SetCommandHandler(cmd::kProgramFacts, [this] { ShowFacts(); });
    main_->SetCommandHandler(cmd::kCheckProgram, [this] { CheckActiveProgram(); });
    main_->SetCommandHandler(cmd::kSaveDncCode, [this] { SaveDncCode(); });
    // Both menus get the dock's check mark. Opening either File menu rechecks command states so
    // the DNC save item matches the code as it is now.
    for (int menuId : {cmd::kMainMenu, cmd::kChildMenu}) {
        if (QAction* item = main_->Actions()->MenuItem(menuId, cmd::kViewToolpath))
            item->setChecked(!toolpath_->isHidden());
        connect(main_->Actions()->FilePopup(menuId), &QMenu::aboutToShow, this,
                &ProgramPanels::UpdateSaveDncState);
    }
    connect(main_->Documents(), &DocumentArea::activeFrameChanged, this,
            &ProgramPanels::OnActiveFrameChanged);
    // The axis set decides which columns are axes: the path follows the panel's A and B.
    connect(main_->Panel(), &CEnterDlg::axisToggled, this, [this] {
        QueueToolpathRefresh();
        UpdateSaveDncState();
    });
    // Picks up a window that is already active.
    OnActiveFrameChanged(main_->ActiveFrame());
}

void ProgramPanels::OnActiveFrameChanged(CChildFrame* frame) {
    // Connections to the previous window are dropped first, so a window that is no longer active
    // cannot drive the view or the states.
    for (const auto& c : frameConnections_) disconnect(c);
    frameConnections_.clear();
    frame_ = frame;
    if (frame) {
        PageLink* link = frame->Link();
        ToolpathView* view = toolpath_->View();
        frameConnections_ << connect(link, &PageLink::currentBlockChanged, view,
                                     &ToolpathView::SetCurrentBlock);
        frameConnections_ << connect(frame->GetDocument(), &CVektrumDoc::textChanged, this, [this] {
            QueueToolpathRefresh();
            UpdateSaveDncState();
        });
        frameConnections_ << connect(frame->DncView(), &CDncView::codeBuilt, this,
                                     &ProgramPanels::UpdateSaveDncState);
    }
    RefreshToolpath();
    UpdateSaveDncState();
}

void ProgramPanels::QueueToolpathRefresh() {
    // After the edit has been shown: a run of edits costs one new path.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild so that an edit made afterwards can queue again.
        refreshQueued_ = false;
        RefreshToolpath();
    });
}

void ProgramPanels::RefreshToolpath() {
    ToolpathView* view = toolpath_->View();
    if (!frame_) {
        // Dropping the key makes the next window's path fitted.
        pathKey_.reset();
        view->SetPath(nullptr, false);
        return;
    }
    // The key is left as it was, so showing the dock later finds the path out of date and rebuilds
    // it.
    if (toolpath_->isHidden()) return;  // made when the panel is shown
    const PathKey key{frame_, frame_->GetDocument()->Revision(), frame_->Axes()};
    // With an equal key the existing path is kept and only the current block is updated.
    if (pathKey_ != key) {
        // A new program (or the first blocks of one) is fitted; an edit of the shown one keeps
        // the zoom and position.
        const bool fit = !pathKey_ || pathKey_->frame != key.frame || pathKey_->axes != key.axes ||
                         !view->Path() || view->Path()->blockCount() == 0;
        view->SetPath(std::make_shared<const Toolpath>(frame_->GetDocument()->Text(), key.axes), fit);
        pathKey_ = key;
    }
    view->SetCurrentBlock(frame_->Link()->CurrentBlock());
}

void ProgramPanels::ToggleToolpath() {
    const bool wasShown = !toolpath_->isHidden();
    toolpath_->setVisible(!wasShown);
    for (int menuId : {cmd::kMainMenu, cmd::kChildMenu})
        if (QAction* item = main_->Actions()->MenuItem(menuId, cmd::kViewToolpath))
            item->setChecked(!wasShown);
    settings::WriteToggle(settings::kToolpath, !wasShown);
    // Showing the dock also emits visibilityChanged; the key check makes the second refresh only
    // set the current block.
    if (!wasShown) RefreshToolpath();
}

void ProgramPanels::ShowFacts() {
    if (!frame_) return;
    const ProgramFacts facts = ComputeProgramFacts(frame_->GetDocument()->Text(), frame_->Axes());
    // Closes the earlier facts dialog before making a new one.
    if (facts_) facts_->close();
    auto* dlg = new QDialog(main_);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(QStringLiteral("Сведения о программе"));
    auto* layout = new QVBoxLayout(dlg);
    auto* text = new QLabel(FactsHtml(facts), dlg);
    text->setObjectName(QStringLiteral("facts"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dlg);
    connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    layout->addWidget(buttons);
    facts_ = dlg;
    // open() is window-modal and returns at once; the dialog deletes itself on close.
    dlg->open();
}

void ProgramPanels::CheckActiveProgram() {
    if (!frame_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<ProgramProblem> problems = CheckProgram(frame_->GetDocument()->Text(), frame_->Axes());
    checkList_->clear();
    // Example: 100005 problems give 100000 rows and then the line "... и ещё 5".
    const int listed = static_cast<int>(std::min<std::size_t>(problems.size(), kMaxListedProblems));
    for (int i = 0; i < listed; ++i) {
        const ProgramProblem& p = problems[static_cast<std::size_t>(i)];
        auto* item = new QListWidgetItem(
            QStringLiteral("кадр %1: %2").arg(p.block).arg(QString::fromStdString(p.Message())));
        // Only problem rows carry a block number; the summary lines carry none.
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(p.block));
        checkList_->addItem(item);
    }
    if (problems.empty())
        checkList_->addItem(QStringLiteral("Ошибок не найдено"));
    else if (problems.size() > static_cast<std::size_t>(listed))
        checkList_->addItem(
            QStringLiteral("... и ещё %1").arg(problems.size() - static_cast<std::size_t>(listed)));
    checkDock_->show();
    QApplication::restoreOverrideCursor();
}

void ProgramPanels::OnCheckEntry(QListWidgetItem* item) {
    const QVariant block = item->data(Qt::UserRole);
    // Check entries count blocks from 1 and PageLink counts from 0, so "кадр 1" becomes
    // MakeCurrent(0). Items without data, and block 0, are ignored.
    if (!frame_ || !block.isValid() || block.toULongLong() == 0) return;
    frame_->Link()->MakeCurrent(static_cast<std::size_t>(block.toULongLong() - 1));
}

// The main window rechecks every row, including whether the DNC code is complete.
void ProgramPanels::UpdateSaveDncState() { main_->UpdateCommandStates(); }

bool ProgramPanels::SaveDncCode() {
    // Only complete code is saved; with none, nothing is asked.
    const DncCode* code = frame_ ? frame_->DncView()->CompleteCode() : nullptr;
    if (!code) return false;
    Prompts& prompts = main_->UserPrompts();
    const QString path = prompts.AskSaveDncFile(main_);
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty()) return false;
    const DncRecords records = code->Records();
    // The records are written as raw bytes; the view stays valid while `records` lives, which
    // covers the whole write.
    const std::string_view bytes(reinterpret_cast<const char*>(records.data()), records.size());
    // QFile::encodeName gives the path in the local file-name encoding.
    const FileError error = WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes);
    if (error != FileError::None) {
        prompts.ShowError(main_, kErrorCaption,
                          QString::fromStdString(MsgCannotWrite(path.toStdString(), error)));
        return false;
    }
    return true;
}

}  // namespace vektrum::inline gui::inline shell
