#include "gui/shell/action_table.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>

#include "gui/widgets/command_ids.h"

namespace vektrum {
namespace {

constexpr int kSeparator = 0;
constexpr int kImportPopup = -1;

struct Item {
    int id;
    const char* text;
};
struct Popup {
    const char* title;
    std::vector<Item> items;
};

const std::vector<Popup>& MenuResource(int menuId) {
    static const std::vector<Popup> k128 = {
        {"&Файл",
         {{cmd::kFileNew, "&Создать\tCtrl+N"},
          {cmd::kFileOpen, "&Открыть...\tCtrl+O"},
          {kImportPopup, "&Импорт"},
          {kSeparator, nullptr},
          {cmd::kFileMru1, "Последний файл"},
          {kSeparator, nullptr},
          {cmd::kAppExit, "&Выход"}}},
        {"&Вид",
         {{cmd::kViewToolbar, "&Панель инструментов"},
          {cmd::kViewStatusBar, "&Строка состояния"},
          {cmd::kViewPanel, "Панель редактирования"},
          {cmd::kViewDnc, "&DNC"}}},
        {"По&мощь",
         {{cmd::kHelpIndex, "&Справка по Vektrum"},
          {kSeparator, nullptr},
          {cmd::kAppAbout, "&О программе..."}}},
    };
    static const std::vector<Popup> k129 = {
        {"&Файл",
         {{cmd::kFileNew, "&Создать\tCtrl+N"},
          {cmd::kFileOpen, "&Открыть...\tCtrl+O"},
          {kImportPopup, "&Импорт"},
          {cmd::kFileClose, "&Закрыть"},
          {cmd::kFileSaveAs, "Сохранить &Как...\tCtrl+S"},
          {kSeparator, nullptr},
          {cmd::kFilePrint, "&Печать...\tCtrl+P"},
          {kSeparator, nullptr},
          {cmd::kFileMru1, "Последний файл"},
          {kSeparator, nullptr},
          {cmd::kAppExit, "Вы&ход"}}},
        {"&Правка",
         {{cmd::kEditUndo, "&Отменить\tCtrl+Z"},
          {cmd::kEditRedo, "&Повторить\tCtrl+Y"},
          {kSeparator, nullptr},
          {cmd::kChangeSigns, "&Изменить знаки"},
          {kSeparator, nullptr},
          {cmd::kEditCut, "Вы&резать\tCtrl+X"},
          {cmd::kEditCopy, "&Копировать\tCtrl+C"},
          {cmd::kEditPaste, "&Вставить\tCtrl+V"},
          {kSeparator, nullptr},
          {cmd::kEditFind, "&Найти...\tCtrl+F"},
          {cmd::kGoToBlock, "Перейти к кадру...\tCtrl+G"}}},
        {"&Вид",
         {{cmd::kViewToolbar, "&Панель инструментов"},
          {cmd::kViewStatusBar, "&Строка состояния"},
          {cmd::kViewPanel, "Панель &редактирования"},
          {cmd::kViewDnc, "&DNC"}}},
        {"&Окно",
         {{cmd::kWindowCascade, "&Каскад"},
          {cmd::kWindowTile, "&Мозаика"},
          {cmd::kWindowArrange, "&Упорядочить иконки"}}},
        {"По&мощь",
         {{cmd::kHelpIndex, "&Справка по Vektrum"}, {kSeparator, nullptr}, {cmd::kAppAbout, "&О программе"}}},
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

// Accelerator table 128.
struct Accel {
    QKeyCombination key;
    int id;
};
const Accel kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, cmd::kFileNew},         {Qt::CTRL | Qt::Key_O, cmd::kFileOpen},
    {Qt::CTRL | Qt::Key_S, cmd::kFileSaveAs},      {Qt::CTRL | Qt::Key_P, cmd::kFilePrint},
    {Qt::CTRL | Qt::Key_X, cmd::kEditCut},         {Qt::CTRL | Qt::Key_C, cmd::kEditCopy},
    {Qt::CTRL | Qt::Key_V, cmd::kEditPaste},       {Qt::SHIFT | Qt::Key_Delete, cmd::kEditCut},
    {Qt::CTRL | Qt::Key_Insert, cmd::kEditCopy},   {Qt::SHIFT | Qt::Key_Insert, cmd::kEditPaste},
    {QKeyCombination(Qt::Key_F6), cmd::kNextPane}, {Qt::SHIFT | Qt::Key_F6, cmd::kPrevPane},
    {Qt::SHIFT | Qt::Key_F1, cmd::kContextHelp},   {QKeyCombination(Qt::Key_F1), cmd::kHelp},
    {Qt::CTRL | Qt::Key_Z, cmd::kEditUndo},        {Qt::ALT | Qt::Key_Backspace, cmd::kEditUndo},
    {Qt::CTRL | Qt::Key_Y, cmd::kEditRedo},        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, cmd::kEditRedo},
    {Qt::CTRL | Qt::Key_F, cmd::kEditFind},        {QKeyCombination(Qt::Key_F3), cmd::kEditRepeat},
    {Qt::SHIFT | Qt::Key_F3, cmd::kFindPrevious},  {Qt::CTRL | Qt::Key_G, cmd::kGoToBlock},
};

// The string table: status prompt, line feed, tool tip.
const std::map<int, const char*>& Strings() {
    static const std::map<int, const char*> k = {
        {cmd::kViewPanel, "Показать или скрыть панель редактирования\nПереключатель панели редактирования"},
        {cmd::kViewDnc, "Показать или скрыть страницу с  кодом DNC\nПереключатель отображения страницы DNC"},
        {cmd::kImportIso, "Импортировать существующий документ\nИмпортировать"},
        {cmd::kFileNew, "Создать новый документ\nСоздать"},
        {cmd::kFileOpen, "Открыть существующий документ\nОткрыть"},
        {cmd::kFileClose, "Закрыть активный документ\nЗакрыть"},
        {cmd::kFileSaveAs, "Сохранить активный документ под новым именем\nСохранить как"},
        {cmd::kFilePrint, "Печать активного документа\nПечать"},
        {cmd::kEditCopy, "Копировать выделенную область и поместить в Clipboard\nКопировать"},
        {cmd::kEditCut, "Вырезать выделенную область и поместить в Clipboard\nCut"},
        {cmd::kEditPaste, "Вставить содержимое Clipboard\nВставить"},
        {cmd::kEditUndo, "Отменить последнее действие\nОтменить"},
        {cmd::kEditRedo, "Повторить отменённое действие\nПовторить"},
        {cmd::kEditFind, "Найти текст на странице\nНайти"},
        {cmd::kEditRepeat, "Найти следующее совпадение\nНайти далее"},
        {cmd::kFindPrevious, "Найти предыдущее совпадение\nНайти назад"},
        {cmd::kGoToBlock, "Поставить курсор на кадр с заданным номером\nПерейти к кадру"},
        {cmd::kWindowArrange, "Упорядочить иконки внизу окна\nУпорядочить иконки"},
        {cmd::kWindowCascade, "Упорядочить окна\nКаскад"},
        {cmd::kWindowTile, "Упорядочить окна\nМозаика"},
        {cmd::kAppAbout, "Показать сведения о программе\nО программе"},
        {cmd::kAppExit, "Закрыть приложение\nВыход"},
        {cmd::kHelpIndex, "Показать оглавление справки\nСправка"},
        {cmd::kContextHelp, "Показать справку для кнопок, меню или окон\nСправка"},
        {cmd::kHelp, "Показать справку для текущей задачи или команды\nСправка"},
        {cmd::kNextPane, "Переключить на следующеее окно\nСледующее окно"},
        {cmd::kPrevPane, "Переключить на предыдущее окно\nПредыдущее окно"},
        {cmd::kViewToolbar, "Показать или скрыть панель инструментов\nПереключатель панели инструментов"},
        {cmd::kViewStatusBar, "Показать или скрыть строку состояния\nПереключатель строки состояния"},
    };
    return k;
}

// Button images drawn here, for when the icon theme has none.
enum class Glyph { Copy, Paste, Print, Help, Undo, Redo };
QIcon DrawnIcon(Glyph g) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(50, 50, 50));
    switch (g) {
        case Glyph::Copy:
            p.setBrush(Qt::white);
            p.drawRect(1, 1, 8, 10);
            p.drawRect(6, 4, 8, 10);
            break;
        case Glyph::Paste:
            p.setBrush(QColor(200, 160, 90));
            p.drawRect(1, 2, 10, 13);
            p.setBrush(Qt::white);
            p.drawRect(6, 6, 8, 9);
            p.fillRect(4, 1, 4, 3, QColor(90, 90, 90));
            break;
        case Glyph::Print:
            p.setBrush(Qt::white);
            p.drawRect(4, 1, 8, 6);
            p.setBrush(QColor(150, 150, 150));
            p.drawRect(1, 6, 14, 6);
            p.setBrush(Qt::white);
            p.drawRect(4, 10, 8, 5);
            break;
        case Glyph::Undo:
        case Glyph::Redo: {
            // A curved arrow, to the left for undo, mirrored for redo.
            if (g == Glyph::Redo) p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(20, 60, 160), 2));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -200 * 16);
            p.setBrush(QColor(20, 60, 160));
            p.setPen(Qt::NoPen);
            const QPointF head[] = {{1, 5}, {7, 1}, {7, 9}};
            p.drawPolygon(head, 3);
            break;
        }
        case Glyph::Help: {
            QFont f = p.font();
            f.setPixelSize(14);
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(20, 60, 160));
            p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
    }
    return QIcon(pm);
}

QIcon ButtonIcon(int id) {
    QStyle* s = QApplication::style();
    switch (id) {
        case cmd::kFileNew:
            return QIcon::fromTheme(QStringLiteral("document-new"), s->standardIcon(QStyle::SP_FileIcon));
        case cmd::kFileOpen:
            return QIcon::fromTheme(QStringLiteral("document-open"),
                                    s->standardIcon(QStyle::SP_DialogOpenButton));
        case cmd::kFileSaveAs:
            return QIcon::fromTheme(QStringLiteral("document-save-as"),
                                    s->standardIcon(QStyle::SP_DialogSaveButton));
        case cmd::kEditCut:
            return QIcon::fromTheme(QStringLiteral("edit-cut"),
                                    s->standardIcon(QStyle::SP_DialogDiscardButton));
        case cmd::kEditCopy:
            return QIcon::fromTheme(QStringLiteral("edit-copy"), DrawnIcon(Glyph::Copy));
        case cmd::kEditPaste:
            return QIcon::fromTheme(QStringLiteral("edit-paste"), DrawnIcon(Glyph::Paste));
        case cmd::kEditUndo:
            return QIcon::fromTheme(QStringLiteral("edit-undo"), DrawnIcon(Glyph::Undo));
        case cmd::kEditRedo:
            return QIcon::fromTheme(QStringLiteral("edit-redo"), DrawnIcon(Glyph::Redo));
        case cmd::kFilePrint:
            return QIcon::fromTheme(QStringLiteral("document-print"), DrawnIcon(Glyph::Print));
        case cmd::kAppAbout:
            return QIcon::fromTheme(QStringLiteral("help-about"),
                                    s->standardIcon(QStyle::SP_MessageBoxInformation));
        case cmd::kContextHelp:
            return QIcon::fromTheme(QStringLiteral("help-contextual"), DrawnIcon(Glyph::Help));
        default:
            return {};
    }
}

}  // namespace

QString ActionTable::Prompt(int id) {
    if (id >= cmd::kFileMru1 && id < cmd::kFileMru1 + 16) return QStringLiteral("Открыть этот документ");
    const auto it = Strings().find(id);
    return it == Strings().end() ? QString() : QString::fromUtf8(it->second).section(QLatin1Char('\n'), 0, 0);
}

QString ActionTable::ToolTip(int id) {
    const auto it = Strings().find(id);
    return it == Strings().end() ? QString() : QString::fromUtf8(it->second).section(QLatin1Char('\n'), 1, 1);
}

QAction* ActionTable::Make(int id, const QString& text, QWidget* parent) {
    auto* a = new QAction(text, parent);
    a->setStatusTip(Prompt(id));
    a->setToolTip(ToolTip(id).isEmpty()
                      ? QString(text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0)
                      : ToolTip(id));
    a->setData(id);
    if (id == cmd::kViewToolbar || id == cmd::kViewStatusBar || id == cmd::kViewPanel || id == cmd::kViewDnc)
        a->setCheckable(true);
    if (a->isCheckable()) {
        // The handler sees the check mark as it was before the click and sets it itself.
        connect(a, &QAction::triggered, this, [this, a, id](bool checked) {
            a->setChecked(!checked);
            emit triggered(id);
        });
    } else {
        connect(a, &QAction::triggered, this, [this, id] { emit triggered(id); });
    }
    actions_.emplace(id, a);
    return a;
}

ActionTable::ActionTable(QWidget* window) : QObject(window), window_(window) {
    for (int menuId : {cmd::kMainMenu, cmd::kChildMenu}) {
        std::vector<QMenu*>& menus = menus_[menuId];
        for (const Popup& popup : MenuResource(menuId)) {
            auto* menu = new QMenu(QString::fromUtf8(popup.title), window);
            for (const Item& item : popup.items) {
                if (item.id == kSeparator) {
                    menu->addSeparator();
                } else if (item.id == kImportPopup) {
                    QMenu* import = menu->addMenu(QString::fromUtf8(item.text));
                    QAction* iso = Make(cmd::kImportIso, QStringLiteral("ISO"), window);
                    import->addAction(iso);
                    items_[{menuId, cmd::kImportIso}] = iso;
                } else {
                    QAction* a = Make(item.id, QString::fromUtf8(item.text), window);
                    menu->addAction(a);
                    items_[{menuId, item.id}] = a;
                }
            }
            if (popup.items.front().id == cmd::kWindowCascade) windowPopups_[menuId] = menu;
            menus.push_back(menu);
        }
        RecentPlaceholder(menuId)->setEnabled(false);
    }
    for (const Accel& acc : kAccelerators) {
        auto* sc = new QShortcut(QKeySequence(acc.key), window);
        sc->setContext(Qt::WindowShortcut);
        const int id = acc.id;
        connect(sc, &QShortcut::activated, this, [this, id] { emit triggered(id); });
    }
}

const std::vector<QMenu*>& ActionTable::Menus(int menuId) const { return menus_.at(menuId); }

void ActionTable::ShowMenus(QMenuBar* bar, int menuId) {
    if (current_ == menuId) return;
    bar->clear();
    for (QMenu* m : Menus(menuId)) bar->addMenu(m);
    current_ = menuId;
}

QAction* ActionTable::MenuItem(int menuId, int id) const {
    const auto it = items_.find({menuId, id});
    return it == items_.end() ? nullptr : it->second;
}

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
        const QIcon icon = ButtonIcon(id);
        // The menu items of the same command show the button's image too.
        const auto [from, to] = actions_.equal_range(id);
        for (auto it = from; it != to; ++it) it->second->setIcon(icon);
        QAction* a = Make(id, ToolTip(id), window_);
        a->setIcon(icon);
        bar->addAction(a);
    }
}

void ActionTable::SetEnabled(int id, bool enabled) {
    const auto [from, to] = actions_.equal_range(id);
    for (auto it = from; it != to; ++it) {
        if (id == cmd::kFileMru1 && it->second->text() == QStringLiteral("Последний файл")) continue;
        it->second->setEnabled(enabled);
    }
}

}  // namespace vektrum
