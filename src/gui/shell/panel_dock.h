// The editing panel's place in the main window: a dock that lies only at the top or the
// bottom and cannot be closed; View > editing panel (130) shows or hides it and stores "Enter".
#pragma once

#include <QObject>

class QDockWidget;
class QMainWindow;

namespace vektrum::inline gui::inline document {
class CEnterDlg;
}  // namespace vektrum::gui::document

namespace vektrum::inline gui::inline shell {

class PanelDock : public QObject {
    Q_OBJECT
public:
    // Makes the panel and its dock in `window`, shown or hidden as "Enter" says.
    explicit PanelDock(QMainWindow* window);

    CEnterDlg* Panel() const { return panel_; }
    QDockWidget* Dock() const { return dock_; }
    bool IsShown() const;
    // Command 130: `wasChecked` is the menu item's check mark before the click.
    void Toggle(bool wasChecked);

private:
    QMainWindow* window_;
    QDockWidget* dock_;
    CEnterDlg* panel_;
};

}  // namespace vektrum::gui::shell
