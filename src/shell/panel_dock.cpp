/*
 * Puts the editing panel (a CEnterDlg) in a dock at the top of the main window. The dock can move
 * between the top and bottom areas but has no close button, and its visibility starts from the
 * stored toggle. Toggle flips the dock and writes the new state back.
 */
#include "shell/panel_dock.h"

#include <QDockWidget>
#include <QMainWindow>

#include "document/enter_dlg.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"

namespace vektrum {

PanelDock::PanelDock(QMainWindow* window) : QObject(window), window_(window) {
    dock_ = new QDockWidget(window);
    dock_->setObjectName(QStringLiteral("panel%1").arg(cmd::kViewPanel));
    dock_->setWindowTitle(QStringLiteral("Панель редактирования"));
    dock_->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    dock_->setFeatures(QDockWidget::DockWidgetMovable);  // no close button
    panel_ = new CEnterDlg(dock_);
    dock_->setWidget(panel_);
    window->addDockWidget(Qt::TopDockWidgetArea, dock_);
    dock_->setVisible(settings::ReadToggle(settings::kEnter));
}

bool PanelDock::IsShown() const { return !dock_->isHidden(); }

void PanelDock::Toggle(bool wasChecked) {
    // wasChecked is the state before the click, so true hides the panel.
    if (wasChecked) {
        dock_->hide();
        settings::WriteToggle(settings::kEnter, false);
    } else {
        dock_->show();
        settings::WriteToggle(settings::kEnter, true);
    }
}

}  // namespace vektrum
