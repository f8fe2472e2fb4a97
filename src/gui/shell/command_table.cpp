/*
 * Holds the program's fixed table of commands, one row per command id, and answers lookups on it
 * by id. A row holds the menu text (a tab before the shortcut), the status-bar prompt, the tool
 * tip, rich-text help, the key combinations, a button image, when the command is usable and
 * whether it is checkable. Every lookup goes through FindCommand, which folds the whole
 * recent-file id range onto one row. Icons come from the desktop icon theme by name, with the
 * style's standard icons or small pixmaps drawn here as fallbacks.
 */
#include "gui/shell/command_table.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <algorithm>

#include "gui/widgets/command_ids.h"

namespace vektrum::inline gui::inline shell {
namespace {

using K = QKeyCombination;

// A function-local static: the table is built once, on the first call, and lives until the program
// ends, so the references, pointers and spans handed out by the lookups below stay valid.
const std::vector<CommandRow>& Rows() {
    // Rows that stop early take the defaults of CommandRow's later members. A nullptr text means
    // there is no such text, and it turns into an empty QString when read. Rows with no menu text,
    // such as F3, Shift+F3, F1, Shift+F1 and F6, exist for their keys, prompts and help. The one
    // recent-file row stands for every recent-file menu entry. Cut and Paste are marked
    // CommandUse::Never.
    static const std::vector<CommandRow> k = {
        {cmd::kFileNew,
         "&Создать\tCtrl+N",
         "Создать новый документ",
         "Создать",
         "<b>Создать</b> (Ctrl+N)<br>Создаёт новый документ с одной строкой заголовка; программа рассчитана "
         "на четыре оси (X, Y, Z, A).",
         {Qt::CTRL | Qt::Key_N},
         ButtonImage::New},
        {cmd::kFileOpen,
         "&Открыть...\tCtrl+O",
         "Открыть существующий документ",
         "Открыть",
         "<b>Открыть</b> (Ctrl+O)<br>Открывает текст программы (.tnc) или файл в коде ДЛК-9 (.nc). Вид файла "
         "определяется по содержимому.",
         {Qt::CTRL | Qt::Key_O},
         ButtonImage::Open},
        {cmd::kImportIso,
         "ISO",
         "Импортировать существующий документ",
         "Импортировать",
         "<b>Импорт ▸ ISO</b><br>Переводит программу в коде ISO (G-код) в код ДЛК-9 с тремя параметрами "
         "станка: максимальной частотой, временем торможения и скачком частоты подачи. Результат открывается "
         "новым несохранённым документом.",
         {}},
        {cmd::kImportGcode,
         "G-код (CAM)...",
         "Импортировать программу в G-коде, записанную CAM-системой",
         "Импорт G-кода",
         "<b>Импорт ▸ G-код (CAM)</b><br>Переводит программу в G-коде, "
         "записанную постпроцессором CAM-системы (миллиметры "
         "или дюймы, абсолютные или относительные координаты, "
         "дуги), в код ДЛК-9: сначала в записи импорта ISO с "
         "заданным числом единиц станка на миллиметр, подачей "
         "быстрых перемещений и допуском хорды дуги, затем "
         "импортом ISO с тремя параметрами станка. Пропущенные "
         "слова перечисляются до импорта. Результат "
         "открывается новым несохранённым документом.",
         {}},
        {cmd::kFileClose,
         "&Закрыть",
         "Закрыть активный документ",
         "Закрыть",
         "<b>Закрыть</b><br>Закрывает активный документ.",
         {},
         ButtonImage::None,
         CommandUse::WithDocument},
        {cmd::kFileSaveAs,
         "Сохранить &Как...\tCtrl+S",
         "Сохранить активный документ под новым именем",
         "Сохранить как",
         "<b>Сохранить как</b> (Ctrl+S)<br>Сохраняет активный документ под новым именем как «Файл в коде "
         "ДЛК-9» (.nc) или «Текстовый файл» (.tnc).",
         {Qt::CTRL | Qt::Key_S},
         ButtonImage::SaveAs,
         CommandUse::WithDocument},
        {cmd::kSaveDncCode,
         "Сохранить код DNC...",
         "Записать код DNC в файл",
         "Сохранить код DNC",
         "<b>Сохранить код DNC</b><br>Записывает записи кода DNC в файл, пока код построен целиком.",
         {},
         ButtonImage::None,
         CommandUse::WithCompleteDncCode},
        {cmd::kProgramFacts,
         "Сведения о программе...",
         "Показать сведения об активной программе",
         "Сведения о программе",
         "<b>Сведения о программе</b><br>Показывает число кадров и записей DNC, время отработки, путь и "
         "пределы положения по осям.",
         {},
         ButtonImage::None,
         CommandUse::WithDocument},
        {cmd::kFilePrint,
         "&Печать...\tCtrl+P",
         "Печать активного документа",
         "Печать",
         "<b>Печать</b> (Ctrl+P)<br>Печатает текст программы сразу на принтере по умолчанию; окно выбора "
         "принтера — только если принтер по умолчанию не настроен.",
         {Qt::CTRL | Qt::Key_P},
         ButtonImage::Print,
         CommandUse::WithDocument},
        {cmd::kFileMru1,
         "Последний файл",
         "Открыть этот документ",
         nullptr,
         "<b>Последний файл</b><br>Открывает один из восьми последних открытых файлов.",
         {}},
        {cmd::kAppExit,
         "Вы&ход",
         "Закрыть приложение",
         "Выход",
         "<b>Выход</b><br>Завершает работу программы.",
         {}},
        {cmd::kChangeSigns,
         "&Изменить знаки",
         nullptr,
         nullptr,
         "<b>Изменить знаки</b><br>Меняет знак выбранных координат во всей программе и пересчитывает "
         "контрольные цифры.",
         {},
         ButtonImage::None,
         CommandUse::WithDocument},
        {cmd::kEditUndo,
         "&Отменить\tCtrl+Z",
         "Отменить последнее действие",
         "Отменить",
         "<b>Отменить</b> (Ctrl+Z)<br>Отменяет последнее изменение текста программы: вставку, замену или "
         "удаление кадров, изменение знаков.",
         {Qt::CTRL | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace},
         ButtonImage::Undo,
         CommandUse::WithUndo},
        {cmd::kEditRedo,
         "&Повторить\tCtrl+Y",
         "Повторить отменённое действие",
         "Повторить",
         "<b>Повторить</b> (Ctrl+Y, Ctrl+Shift+Z)<br>Снова выполняет отменённое изменение.",
         {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
         ButtonImage::Redo,
         CommandUse::WithRedo},
        {cmd::kEditFind,
         "&Найти...\tCtrl+F",
         "Найти текст на странице",
         "Найти",
         "<b>Найти</b> (Ctrl+F)<br>Ищет текст на показанной странице; F3 — следующее совпадение, Shift+F3 — "
         "предыдущее.",
         {Qt::CTRL | Qt::Key_F},
         ButtonImage::None,
         CommandUse::WithDocument},
        {cmd::kEditRepeat,
         nullptr,
         "Найти следующее совпадение",
         "Найти далее",
         nullptr,
         {K(Qt::Key_F3)},
         ButtonImage::None,
         CommandUse::WithDocument},
        {cmd::kFindPrevious,
         nullptr,
         "Найти предыдущее совпадение",
         "Найти назад",
         nullptr,
         {Qt::SHIFT | Qt::Key_F3},
         ButtonImage::None,
         CommandUse::WithDocument},
        {cmd::kGoToBlock,
         "Перейти к кадру...\tCtrl+G",
         "Поставить курсор на кадр с заданным номером",
         "Перейти к кадру",
         "<b>Перейти к кадру</b> (Ctrl+G)<br>Ставит курсор на кадр с заданным номером на странице «Текст».",
         {Qt::CTRL | Qt::Key_G},
         ButtonImage::None,
         CommandUse::WithDocument},
        {cmd::kCheckProgram,
         "Проверить программу",
         "Найти ошибки во всех кадрах программы",
         "Проверить программу",
         "<b>Проверить программу</b><br>Перечисляет ошибки всех кадров; двойной щелчок по строке делает кадр "
         "текущим.",
         {},
         ButtonImage::None,
         CommandUse::WithDocument},
        {cmd::kEditCut,
         "Вы&резать\tCtrl+X",
         "Вырезать выделенную область и поместить в Clipboard",
         "Cut",
         "<b>Вырезать</b> (Ctrl+X)<br>Текст программы защищён от ручного ввода и вырезанием не меняется.",
         {Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete},
         ButtonImage::Cut,
         CommandUse::Never},
        {cmd::kEditCopy,
         "&Копировать\tCtrl+C",
         "Копировать выделенную область и поместить в Clipboard",
         "Копировать",
         "<b>Копировать</b> (Ctrl+C)<br>Копирует выделенный текст в буфер обмена.",
         {Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert},
         ButtonImage::Copy,
         CommandUse::WithSelection},
        {cmd::kEditPaste,
         "&Вставить\tCtrl+V",
         "Вставить содержимое Clipboard",
         "Вставить",
         "<b>Вставить</b> (Ctrl+V)<br>Текст программы защищён от ручного ввода; кадры вставляет кнопка "
         "«Вставить» панели редактирования.",
         {Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert},
         ButtonImage::Paste,
         CommandUse::Never},
        {cmd::kViewToolbar,
         "&Панель инструментов",
         "Показать или скрыть панель инструментов",
         "Переключатель панели инструментов",
         "<b>Панель инструментов</b><br>Показывает или скрывает панель инструментов.",
         {},
         ButtonImage::None,
         CommandUse::Always,
         true},
        {cmd::kViewStatusBar,
         "&Строка состояния",
         "Показать или скрыть строку состояния",
         "Переключатель строки состояния",
         "<b>Строка состояния</b><br>Показывает или скрывает строку состояния.",
         {},
         ButtonImage::None,
         CommandUse::Always,
         true},
        {cmd::kViewPanel,
         "Панель &редактирования",
         "Показать или скрыть панель редактирования",
         "Переключатель панели редактирования",
         "<b>Панель редактирования</b><br>Показывает или скрывает панель редактирования; выбор "
         "запоминается.",
         {},
         ButtonImage::None,
         CommandUse::Always,
         true},
        {cmd::kViewDnc,
         "&DNC",
         "Показать или скрыть страницу с  кодом DNC",
         "Переключатель отображения страницы DNC",
         "<b>DNC</b><br>Показывает или скрывает страницу «DNC» с кодом для терминала DNC в активном окне; "
         "выбор запоминается для новых окон.",
         {},
         ButtonImage::None,
         CommandUse::Always,
         true},
        {cmd::kViewToolpath,
         "&Траектория",
         "Показать или скрыть траекторию программы",
         "Переключатель траектории",
         "<b>Траектория</b><br>Показывает или скрывает панель с путём программы в выбранной плоскости; "
         "выбор запоминается.",
         {},
         ButtonImage::None,
         CommandUse::Always,
         true},
        {cmd::kWindowCascade,
         "&Каскад",
         "Упорядочить окна",
         "Каскад",
         "<b>Каскад</b><br>Располагает окна документов каскадом.",
         {}},
        {cmd::kWindowTile,
         "&Мозаика",
         "Упорядочить окна",
         "Мозаика",
         "<b>Мозаика</b><br>Располагает окна документов рядом, без перекрытия.",
         {}},
        {cmd::kWindowArrange,
         "&Упорядочить иконки",
         "Упорядочить иконки внизу окна",
         "Упорядочить иконки",
         "<b>Упорядочить иконки</b><br>Выстраивает свёрнутые окна документов внизу.",
         {}},
        {cmd::kHelpIndex,
         "&Справка по Vektrum",
         "Показать оглавление справки",
         "Справка",
         "<b>Справка по Vektrum</b><br>Открывает руководство пользователя.",
         {}},
        {cmd::kAppAbout,
         "&О программе",
         "Показать сведения о программе",
         "О программе",
         "<b>О программе</b><br>Показывает название и версию программы.",
         {},
         ButtonImage::About},
        {cmd::kContextHelp,
         nullptr,
         "Показать справку для кнопок, меню или окон",
         "Справка",
         "<b>Контекстная справка</b> (Shift+F1)<br>Щёлкните после этого по кнопке, пункту меню, полю или "
         "странице, чтобы увидеть справку по ним.",
         {Qt::SHIFT | Qt::Key_F1},
         ButtonImage::ContextHelp},
        {cmd::kHelp,
         nullptr,
         "Показать справку для текущей задачи или команды",
         "Справка",
         "<b>Справка</b> (F1)<br>Открывает руководство на разделе текущего элемента.",
         {K(Qt::Key_F1)}},
        {cmd::kNextPane,
         nullptr,
         "Переключить на следующеее окно",
         "Следующее окно",
         nullptr,
         {K(Qt::Key_F6)}},
        {cmd::kPrevPane,
         nullptr,
         "Переключить на предыдущее окно",
         "Предыдущее окно",
         nullptr,
         {Qt::SHIFT | Qt::Key_F6}},
    };
    // Order in the table is the order Commands() exposes; FindCommand takes the first row whose id
    // matches.
    return k;
}

// Button images drawn here, for when the icon theme has none.
enum class Glyph { Copy, Paste, Print, Help, Undo, Redo };
// Paints a 16 by 16 pixmap that starts fully transparent, so only the strokes and fills below show
// on any toolbar background; the pen is dark grey unless a case sets another.
QIcon DrawnIcon(Glyph g) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(50, 50, 50));
    switch (g) {
        case Glyph::Copy:
            p.setBrush(Qt::white);
            // Two white sheets, the second shifted 5 pixels right and 3 down, so it overlaps the
            // first.
            p.drawRect(1, 1, 8, 10);
            p.drawRect(6, 4, 8, 10);
            break;
        case Glyph::Paste:
            // A brown clipboard board, then a white sheet over its lower right, then a dark clip
            // across the top edge.
            p.setBrush(QColor(200, 160, 90));
            p.drawRect(1, 2, 10, 13);
            p.setBrush(Qt::white);
            p.drawRect(6, 6, 8, 9);
            p.fillRect(4, 1, 4, 3, QColor(90, 90, 90));
            break;
        case Glyph::Print:
            p.setBrush(Qt::white);
            // A white paper in, a grey printer body over it, and a white printed sheet coming out
            // below.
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
            // Angles are in sixteenths of a degree: the arc starts at the top (90°) and sweeps
            // 200° clockwise.
            p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -200 * 16);
            p.setBrush(QColor(20, 60, 160));
            p.setPen(Qt::NoPen);
            // A filled triangle with its tip at (1, 5) and its base standing at x = 7, from y = 1
            // to y = 9, at the arc's left end.
            const QPointF head[] = {{1, 5}, {7, 1}, {7, 9}};
            p.drawPolygon(head, 3);
            break;
        }
        case Glyph::Help: {
            // A bold 14-pixel question mark, centred in the 16-pixel square.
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

// The texts are UTF-8 literals (Cyrillic), decoded here; a null pointer gives an empty QString
// instead of being dereferenced.
QString Text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

}  // namespace

// The span points into the static table, so it is valid for the rest of the program.
std::span<const CommandRow> Commands() { return Rows(); }

const CommandRow* FindCommand(int id) {
    // Ids kFileMru1 through kFileMru1 + 15 all map to the one recent-file row; for example,
    // kFileMru1 + 3 gets that row's prompt and help.
    if (id >= cmd::kFileMru1 && id < cmd::kFileMru1 + 16) id = cmd::kFileMru1;
    const auto& rows = Rows();
    // A linear search over the table, which is small; the result is null for an id that has no
    // row, and each caller checks for that.
    const auto it = std::find_if(rows.begin(), rows.end(), [id](const CommandRow& r) { return r.id == id; });
    return it == rows.end() ? nullptr : &*it;
}

// Unknown ids and rows without a prompt both give an empty string.
QString CommandPrompt(int id) {
    const CommandRow* r = FindCommand(id);
    return r ? Text(r->prompt) : QString();
}

QString CommandToolTip(int id) {
    const CommandRow* r = FindCommand(id);
    // Only the row's own id gets its tool tip; a recent-file id folded onto that row, such as
    // kFileMru1 + 2, gets an empty string.
    return r && id == r->id ? Text(r->toolTip) : QString();
}

QString CommandHelpText(int id) {
    const CommandRow* r = FindCommand(id);
    return r ? Text(r->helpText) : QString();
}

QIcon CommandIcon(int id) {
    const CommandRow* r = FindCommand(id);
    QStyle* s = QApplication::style();
    // An unknown id is treated like a row without an image and gets an empty icon.
    switch (r ? r->image : ButtonImage::None) {
        case ButtonImage::None:
            return {};
        case ButtonImage::New:
            // Theme names are looked up first; the fallback is used when the current theme has no
            // such icon.
            return QIcon::fromTheme(QStringLiteral("document-new"), s->standardIcon(QStyle::SP_FileIcon));
        case ButtonImage::Open:
            return QIcon::fromTheme(QStringLiteral("document-open"),
                                    s->standardIcon(QStyle::SP_DialogOpenButton));
        case ButtonImage::SaveAs:
            return QIcon::fromTheme(QStringLiteral("document-save-as"),
                                    s->standardIcon(QStyle::SP_DialogSaveButton));
        case ButtonImage::Cut:
            return QIcon::fromTheme(QStringLiteral("edit-cut"),
                                    s->standardIcon(QStyle::SP_DialogDiscardButton));
        case ButtonImage::Copy:
            // These images fall back to the pixmaps drawn above.
            return QIcon::fromTheme(QStringLiteral("edit-copy"), DrawnIcon(Glyph::Copy));
        case ButtonImage::Paste:
            return QIcon::fromTheme(QStringLiteral("edit-paste"), DrawnIcon(Glyph::Paste));
        case ButtonImage::Undo:
            return QIcon::fromTheme(QStringLiteral("edit-undo"), DrawnIcon(Glyph::Undo));
        case ButtonImage::Redo:
            return QIcon::fromTheme(QStringLiteral("edit-redo"), DrawnIcon(Glyph::Redo));
        case ButtonImage::Print:
            return QIcon::fromTheme(QStringLiteral("document-print"), DrawnIcon(Glyph::Print));
        case ButtonImage::About:
            return QIcon::fromTheme(QStringLiteral("help-about"),
                                    s->standardIcon(QStyle::SP_MessageBoxInformation));
        case ButtonImage::ContextHelp:
            return QIcon::fromTheme(QStringLiteral("help-contextual"), DrawnIcon(Glyph::Help));
    }
    // Reached only for a ButtonImage value outside the named cases.
    return {};
}

}  // namespace vektrum::gui::shell
