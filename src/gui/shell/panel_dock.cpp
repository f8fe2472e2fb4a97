#include "gui/shell/panel_dock.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOption>

#include "gui/document/enter_dlg.h"
#include "gui/shell/app_settings.h"
#include "gui/widgets/command_ids.h"

namespace vektrum::inline gui::inline shell {
namespace {

// The docked panel's handle: a gripper along its left side, no title.
class Gripper : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override {
        const int extent = style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, this);
        return {extent, extent};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        opt.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, this);
    }
};

}  // namespace

PanelDock::PanelDock(QMainWindow* window) : QObject(window), window_(window) {
    dock_ = new QDockWidget(window);
    dock_->setObjectName(QStringLiteral("panel%1").arg(cmd::kViewPanel));
    dock_->setWindowTitle(QStringLiteral("Панель редактирования"));
    dock_->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    // No close button, no title: a gripper at the side by which it is moved, or dragged off to
    // float (a double click on the gripper docks it again).
    dock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                       QDockWidget::DockWidgetVerticalTitleBar);
    dock_->setTitleBarWidget(new Gripper(dock_));
    panel_ = new CEnterDlg(dock_);
    dock_->setWidget(panel_);
    window->addDockWidget(Qt::TopDockWidgetArea, dock_);
    dock_->setVisible(settings::ReadToggle(settings::kEnter));
}

bool PanelDock::IsShown() const { return !dock_->isHidden(); }

void PanelDock::Toggle(bool wasChecked) {
    if (wasChecked) {
        dock_->hide();
        settings::WriteToggle(settings::kEnter, false);
    } else {
        dock_->show();
        settings::WriteToggle(settings::kEnter, true);
    }
}

}  // namespace vektrum::gui::shell
