// The actions of the main window, made once from the command rows (command_table.h): the
// menus 128 (no document open) and 129 (a document window active), toolbar 128 and the
// accelerators. All of them report their command number through triggered(id).
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace vektrum::inline gui::inline shell {

class ActionTable : public QObject {
    Q_OBJECT
public:
    // Makes the menus, the toolbar actions and the accelerators (shortcuts on `window`).
    explicit ActionTable(QWidget* window);

    // Menus of resource 128 or 129, in menu-bar order.
    const std::vector<QMenu*>& Menus(int menuId) const;
    // Puts the menus of `menuId` into the bar.
    void ShowMenus(QMenuBar* bar, int menuId);
    int CurrentMenu() const { return current_; }
    // The item `id` in menu `menuId` (nullptr when that menu has none).
    QAction* MenuItem(int menuId, int id) const;
    // The item in the menu now shown in the bar.
    QAction* CurrentItem(int id) const { return MenuItem(current_, id); }
    // Fills `bar` with the buttons of toolbar 128.
    void FillToolBar(QToolBar* bar);
    // Every action of command `id` (menus, toolbar).
    void SetEnabled(int id, bool enabled);
    // The "Последний файл" placeholder of a menu's File popup.
    QAction* RecentPlaceholder(int menuId) const { return MenuItem(menuId, 57616); }
    // The File popup and the Окно popup of a menu (nullptr when it has none).
    QMenu* FilePopup(int menuId) const;
    QMenu* WindowPopup(int menuId) const;

    // Status prompt and tool tip of a command, from its row.
    static QString Prompt(int id);
    static QString ToolTip(int id);

signals:
    void triggered(int id);

private:
    QAction* Make(int id, const QString& text, QWidget* parent);

    QWidget* window_;
    std::map<int, std::vector<QMenu*>> menus_;
    std::map<std::pair<int, int>, QAction*> items_;
    std::multimap<int, QAction*> actions_;
    std::map<int, QMenu*> windowPopups_;
    int current_ = 0;
};

}  // namespace vektrum::gui::shell
