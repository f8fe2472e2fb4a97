/*
 * Builds every menu, toolbar button and accelerator of the main window from static tables and the
 * command rows, and routes all of them into the single triggered(id) signal. The constructor makes
 * both menu sets up front. It records each item by its (menu, command) pair, and every action of a
 * command in a multimap so that SetEnabled and FillToolBar can reach all copies. ShowMenus then
 * swaps the prepared menus into the menu bar. FillToolBar gives icons to the menu items made so
 * far, so it runs after the constructor.
 */
#include "gui/shell/action_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

#include "gui/shell/command_table.h"
#include "gui/widgets/command_ids.h"

namespace vektrum::inline gui::inline shell {
namespace {

// These marker ids are used inside the tables and are not commands: 0 adds a separator and -1
// stands for the Импорт submenu.
constexpr int kSeparator = 0;
constexpr int kImportPopup = -1;

// A menu item: the command's own menu text, or `text` where the menu words it differently.
struct Item {
    int id;
    // A null text means MenuText uses the command row's menuText. A non-null text overrides it for
    // this one menu only, as "&Выход" does in menu 128.
    const char* text = nullptr;
};
struct Popup {
    const char* title;
    std::vector<Item> items;
};

// Only kChildMenu selects k129, and any other id gets k128. Both tables are static locals, built
// on the first call.
const std::vector<Popup>& MenuResource(int menuId) {
    static const std::vector<Popup> k128 = {
        {"&Файл",
         {{cmd::kFileNew},
          {cmd::kFileOpen},
          {kImportPopup, "&Импорт"},
          {kSeparator},
          {cmd::kFileMru1},
          {kSeparator},
          {cmd::kAppExit, "&Выход"}}},
        {"&Вид",
         {{cmd::kViewToolbar},
          {cmd::kViewStatusBar},
          {cmd::kViewPanel, "Панель редактирования"},
          {cmd::kViewDnc},
          {cmd::kViewToolpath}}},
        {"По&мощь", {{cmd::kHelpIndex}, {kSeparator}, {cmd::kAppAbout, "&О программе..."}}},
    };
    static const std::vector<Popup> k129 = {
        {"&Файл",
         {{cmd::kFileNew},
          {cmd::kFileOpen},
          {kImportPopup, "&Импорт"},
          {cmd::kFileClose},
          {cmd::kFileSaveAs},
          {cmd::kSaveDncCode},
          {cmd::kProgramFacts},
          {kSeparator},
          {cmd::kFilePrint},
          {kSeparator},
          {cmd::kFileMru1},
          {kSeparator},
          {cmd::kAppExit}}},
        {"&Правка",
         {{cmd::kEditUndo},
          {cmd::kEditRedo},
          {kSeparator},
          {cmd::kChangeSigns},
          {cmd::kCheckProgram},
          {kSeparator},
          {cmd::kEditCut},
          {cmd::kEditCopy},
          {cmd::kEditPaste},
          {kSeparator},
          {cmd::kEditFind},
          {cmd::kGoToBlock}}},
        {"&Вид",
         {{cmd::kViewToolbar},
          {cmd::kViewStatusBar},
          {cmd::kViewPanel},
          {cmd::kViewDnc},
          {cmd::kViewToolpath}}},
        {"&Окно", {{cmd::kWindowCascade}, {cmd::kWindowTile}, {cmd::kWindowArrange}}},
        {"По&мощь", {{cmd::kHelpIndex}, {kSeparator}, {cmd::kAppAbout}}},
    };
    return menuId == cmd::kChildMenu ? k129 : k128;
}

// Toolbar 128; 0 is a separator.
constexpr int kToolbar[] = {cmd::kFileNew,
                            cmd::kFileOpen,
                            cmd::kFileSaveAs,
                            0,
                            cmd::kEditCut,
                            cmd::kEditCopy,
                            cmd::kEditPaste,
                            0,
                            cmd::kEditUndo,
                            cmd::kEditRedo,
                            0,
                            cmd::kFilePrint,
                            0,
                            cmd::kAppAbout,
                            cmd::kContextHelp};

// An item with no text of its own and no matching command row gets an empty string instead of
// failing.
QString MenuText(const Item& item) {
    if (item.text) return QString::fromUtf8(item.text);
    const CommandRow* row = FindCommand(item.id);
    return row && row->menuText ? QString::fromUtf8(row->menuText) : QString();
}

}  // namespace

QString ActionTable::Prompt(int id) { return CommandPrompt(id); }
QString ActionTable::ToolTip(int id) { return CommandToolTip(id); }

QAction* ActionTable::Make(int id, const QString& text, QWidget* parent) {
    auto* a = new QAction(text, parent);
    a->setStatusTip(Prompt(id));
    // Without a row tool tip, the menu text is used, stripped of '&' marks and of anything after a
    // tab. For example, "&Копировать\tCtrl+C" becomes "Копировать".
    a->setToolTip(ToolTip(id).isEmpty()
                      ? QString(text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0)
                      : ToolTip(id));
    // The command number is stored in the action's data, so code that holds only the QAction can
    // still find its command.
    a->setData(id);
    const CommandRow* row = FindCommand(id);
    if (row && row->checkable) a->setCheckable(true);
    if (a->isCheckable()) {
        // The handler sees the check mark as it was before the click and sets it itself.
        connect(a, &QAction::triggered, this, [this, a, id](bool checked) {
            // Qt has already flipped the mark when triggered fires, so it is flipped back and the
            // receiver of triggered(id) sets the final state. For example, an unchecked item
            // clicked arrives with checked true and is reset to unchecked.
            a->setChecked(!checked);
            emit triggered(id);
        });
    } else {
        connect(a, &QAction::triggered, this, [this, id] { emit triggered(id); });
    }
    // A multimap keeps every copy of a command: one id appears in both menu sets and may appear on
    // the toolbar as well.
    actions_.emplace(id, a);
    return a;
}

ActionTable::ActionTable(QWidget* window) : QObject(window), window_(window) {
    // Both menu sets are built at once, and each item is keyed by its menu id in items_. Switching
    // sets later only changes what the bar shows.
    for (int menuId : {cmd::kMainMenu, cmd::kChildMenu}) {
        std::vector<QMenu*>& menus = menus_[menuId];
        for (const Popup& popup : MenuResource(menuId)) {
            auto* menu = new QMenu(QString::fromUtf8(popup.title), window);
            for (const Item& item : popup.items) {
                if (item.id == kSeparator) {
                    menu->addSeparator();
                } else if (item.id == kImportPopup) {
                    // The Импорт entry expands into a submenu with the ISO and G-code import
                    // actions. Each one is registered under this menu id like any other item.
                    QMenu* import = menu->addMenu(QString::fromUtf8(item.text));
                    QAction* iso = Make(cmd::kImportIso, MenuText({cmd::kImportIso}), window);
                    import->addAction(iso);
                    items_[{menuId, cmd::kImportIso}] = iso;
                    QAction* gcode = Make(cmd::kImportGcode, MenuText({cmd::kImportGcode}), window);
                    import->addAction(gcode);
                    items_[{menuId, cmd::kImportGcode}] = gcode;
                } else {
                    QAction* a = Make(item.id, MenuText(item), window);
                    menu->addAction(a);
                    items_[{menuId, item.id}] = a;
                }
            }
            // The popup whose first item is Cascade is the Окно popup. Only table k129 has one, so
            // WindowPopup returns nullptr for the main menu.
            if (popup.items.front().id == cmd::kWindowCascade) windowPopups_[menuId] = menu;
            menus.push_back(menu);
        }
        // The recent-file placeholder of each menu set starts disabled, before any file is known.
        RecentPlaceholder(menuId)->setEnabled(false);
    }
    // Accelerators are shortcuts on the window rather than on the actions, so they work whichever
    // menu set is shown. One shortcut is made per key of each command row, and WindowShortcut
    // limits it to when that window is active.
    for (const CommandRow& row : Commands()) {
        for (const QKeyCombination key : row.keys) {
            auto* sc = new QShortcut(QKeySequence(key), window);
            sc->setContext(Qt::WindowShortcut);
            const int id = row.id;
            connect(sc, &QShortcut::activated, this, [this, id] { emit triggered(id); });
        }
    }
}

const std::vector<QMenu*>& ActionTable::Menus(int menuId) const { return menus_.at(menuId); }

void ActionTable::ShowMenus(QMenuBar* bar, int menuId) {
    // Nothing happens when the bar already shows this set. clear() only takes the menus out of the
    // bar; the QMenu objects stay with the window for reuse.
    if (current_ == menuId) return;
    bar->clear();
    for (QMenu* m : Menus(menuId)) bar->addMenu(m);
    current_ = menuId;
}

QAction* ActionTable::MenuItem(int menuId, int id) const {
    const auto it = items_.find({menuId, id});
    return it == items_.end() ? nullptr : it->second;
}

// front() is the File popup because both tables list &Файл first.
QMenu* ActionTable::FilePopup(int menuId) const { return Menus(menuId).front(); }

QMenu* ActionTable::WindowPopup(int menuId) const {
    const auto it = windowPopups_.find(menuId);
    return it == windowPopups_.end() ? nullptr : it->second;
}

void ActionTable::FillToolBar(QToolBar* bar) {
    for (int id : kToolbar) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        const QIcon icon = CommandIcon(id);
        // The menu items of the same command show the button's image too.
        const auto [from, to] = actions_.equal_range(id);
        for (auto it = from; it != to; ++it) it->second->setIcon(icon);
        // The toolbar action uses the tool tip as its text and also joins actions_ through Make,
        // so SetEnabled reaches it.
        QAction* a = Make(id, ToolTip(id), window_);
        a->setIcon(icon);
        bar->addAction(a);
    }
}

void ActionTable::SetEnabled(int id, bool enabled) {
    const auto [from, to] = actions_.equal_range(id);
    for (auto it = from; it != to; ++it) {
        // A kFileMru1 item that still reads "Последний файл" is skipped, so enabling the command
        // never enables the empty placeholder.
        if (id == cmd::kFileMru1 && it->second->text() == QStringLiteral("Последний файл")) continue;
        it->second->setEnabled(enabled);
    }
}

}  // namespace vektrum::gui::shell
