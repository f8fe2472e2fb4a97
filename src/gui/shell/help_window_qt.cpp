/*
 * Provides the program's help: one help window showing a bundled HTML page with anchors, and the
 * what's-this texts of the main window's widgets. Commands take their texts from the command rows
 * and the editing panel's numbered controls from a local table; widgets are matched by an object
 * name that is a number, or by their kind. ApplyContextHelp fills only texts still empty,
 * EnterContextHelp applies them before what's-this mode starts, and F1 walks up from the focused
 * widget to an anchor and opens the window there.
 */
#include "gui/shell/help_window_qt.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <map>

#include "gui/shell/command_table.h"
#include "gui/shell/resources_qt.h"

namespace vektrum::shell {

namespace {

const QString kIndex = QStringLiteral("qrc:/help/index.html");

// Help texts of the editing panel's controls (the commands have theirs in their rows).
const std::map<int, const char*>& HelpTexts() {
    // Built once, on the first call. The keys are the numbers in the panel controls' object names,
    // grouped as HelpAnchor groups them: 1001 to 1010, 1011 to 1020 and 1021 to 1024.
    static const std::map<int, const char*> k = {
        // Editing panel: fields.
        {1001,
         "<b>X</b><br>Перемещение по оси X: до четырёх цифр, по желанию со знаком «+» или «-» впереди (от "
         "−9999 до 9999)."},
        {1002, "<b>Y</b><br>Перемещение по оси Y: до четырёх цифр, по желанию со знаком впереди."},
        {1003, "<b>Z</b><br>Перемещение по оси Z: до четырёх цифр, по желанию со знаком впереди."},
        {1004, "<b>A</b><br>Координата четвёртой оси; вводится, когда включён флажок A."},
        {1005, "<b>B</b><br>Координата пятой оси; вводится, когда включён флажок B."},
        {1006,
         "<b>+/-</b><br>Цифры знаков, вычисляются сами: 1 — X отрицателен, 2 — Y, 4 — Z (сумма); вторая "
         "цифра при оси A: 1 — A, 2 — B."},
        {1007, "<b>f</b><br>Три цифры частоты кадра."},
        {1008, "<b>p</b><br>Цифра повторения кадра; вводится, когда включён флажок p, иначе 0."},
        {1009, "<b>k</b><br>Контрольная цифра, вычисляется сама: (10 − сумма цифр mod 10) mod 10."},
        {1010, "<b>Конец кадра</b><br>«K» или «A»; вводится, когда включён флажок над полем, иначе «K»."},
        // Editing panel: check boxes.
        {1011, "<b>X</b><br>Ось X есть в каждом кадре; флажок всегда включён."},
        {1012, "<b>Y</b><br>Ось Y есть в каждом кадре; флажок всегда включён."},
        {1013, "<b>Z</b><br>Ось Z есть в каждом кадре; флажок всегда включён."},
        {1014, "<b>A</b><br>Включает четвёртую ось. Пока в программе есть кадры, набор осей не меняется."},
        {1015,
         "<b>B</b><br>Включает пятую ось (только вместе с A). Пока в программе есть кадры, набор осей не "
         "меняется."},
        {1016, "<b>+/-</b><br>Цифры знаков есть в каждом кадре; флажок всегда включён."},
        {1017, "<b>f</b><br>Частота есть в каждом кадре; флажок всегда включён."},
        {1018, "<b>p</b><br>Разрешает ввод цифры повторения; выключенный флажок ставит 0."},
        {1019, "<b>k</b><br>Контрольная цифра есть в каждом кадре; флажок всегда включён."},
        {1020, "<b>Конец кадра</b><br>Разрешает ввод признака конца кадра; выключенный флажок ставит «K»."},
        // Editing panel: buttons.
        {1021,
         "<b>Вставить</b><br>Вставляет кадр из полей после строки с курсором; номера кадров "
         "пересчитываются."},
        {1022, "<b>Извлечь</b><br>Заполняет поля из кадра, в котором стоит курсор."},
        {1023,
         "<b>Заменить</b><br>Заменяет кадр, в котором стоит курсор, кадром из полей; номер кадра "
         "сохраняется."},
        {1024, "<b>Удалить</b><br>Удаляет кадр, в котором стоит курсор."},
    };
    return k;
}

// Ties a tab's text to its anchor in the help page and to its what's-this text; a tab is found by
// its exact text.
struct PageHelp {
    const char* tab;
    const char* anchor;
    const char* text;
};
const PageHelp kPages[] = {
    {"Текст", "page-text",
     "<b>Текст</b><br>Текст программы: строка заголовка и по строке на кадр. Вручную не набирается — "
     "кадры вставляет, заменяет и удаляет панель редактирования; текст можно выделять, копировать и "
     "печатать."},
    {"ДЛК-9", "page-code",
     "<b>ДЛК-9</b><br>Код ДЛК-9 программы в шестнадцатеричном виде, кадр за кадром: те байты, которые будут "
     "записаны в файл .nc."},
    {"DNC", "page-dnc",
     "<b>DNC</b><br>Код для терминала DNC: по строке на 16-байтовую запись с четырьмя осями. Каждый кадр "
     "проверяется на предел 2000 для произведения координаты и частоты."},
};

const char* const kToolbarHelp =
    "<b>Панель инструментов</b><br>Создать, Открыть, Сохранить как, Вырезать, Копировать, Вставить, Печать, "
    "О программе, Контекстная справка.";
const char* const kStatusHelp =
    "<b>Строка состояния</b><br>Описание команды под указателем; справа индикаторы CAP, NUM и SCRL — "
    "включены ли Caps Lock, Num Lock и Scroll Lock.";
const char* const kAreaHelp =
    "<b>Окна документов</b><br>Каждая программа открывается в своём окне со страницами «Текст», «ДЛК-9» и "
    "«DNC».";
const char* const kPanelHelp =
    "<b>Панель редактирования</b><br>Поля одного кадра: заполните их и нажмите «Вставить» или «Заменить»; "
    "«Извлечь» заполняет поля из кадра под курсором, «Удалить» удаляет его.";

int NumberOf(const QObject* o) {
    bool ok = false;
    // An object name "1005" gives 1005; a name that is not a number gives 0, which callers take as
    // no number.
    const int id = o->objectName().toInt(&ok);
    return ok ? id : 0;
}

void SetIfEmpty(QWidget* w, const QString& text) {
    // Never overwrites a text already set, so applying the texts again changes nothing and texts
    // set elsewhere stay.
    if (w->whatsThis().isEmpty()) w->setWhatsThis(text);
}

QString PageAnchor(const QString& tab) {
    for (const PageHelp& p : kPages) {
        if (tab == QString::fromUtf8(p.tab)) return QString::fromLatin1(p.anchor);
    }
    // A tab not in kPages gives an empty anchor.
    return {};
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    InitResources();
    setWindowTitle(QStringLiteral("Справка по Vektrum"));
    setObjectName(QStringLiteral("helpWindow"));
    auto* bar = new QToolBar(this);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    QAction* back = bar->addAction(QStringLiteral("Назад"), browser_, &QTextBrowser::backward);
    QAction* forward = bar->addAction(QStringLiteral("Вперёд"), browser_, &QTextBrowser::forward);
    bar->addAction(QStringLiteral("Содержание"), this, [this] { ShowTopic(); });
    // Both start off and then follow the browser's history, so each works only when there is a
    // page to go to.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(browser_);
    resize(760, 680);
    ShowTopic();
}

void HelpWindow::ShowTopic(const QString& anchor) {
    QUrl url(kIndex);
    if (!anchor.isEmpty()) url.setFragment(anchor);
    // Within the page already loaded only a scroll is needed; another page, or an empty anchor,
    // loads the URL, so an empty anchor goes back to the start of the index.
    if (browser_->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment) &&
        !anchor.isEmpty()) {
        browser_->scrollToAnchor(anchor);
    } else {
        browser_->setSource(url);
    }
}

HelpWindow* ShowHelp(const QString& anchor) {
    // One window at a time: the QPointer turns null once the window, deleted on close, is gone,
    // and the next call makes a new one.
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    window->ShowTopic(anchor);
    if (!anchor.isEmpty()) {
        // Once the window has its final size the page is laid out anew: find the topic again.
        QTimer::singleShot(0, window, [w = window.data(), anchor] { w->Browser()->scrollToAnchor(anchor); });
    }
    return window;
}

QString ContextHelpText(int id) {
    // The command row's text comes first; the panel table is asked only when the row has none, and
    // an id in neither gives an empty string.
    if (const QString command = CommandHelpText(id); !command.isEmpty()) return command;
    const auto& k = HelpTexts();
    const auto it = k.find(id);
    return it == k.end() ? QString() : QString::fromUtf8(it->second);
}

QString HelpAnchor(int id) {
    // For example, 1005 gives "panel-fields", 1022 gives "ctl-1022" and 57620 gives "cmd-57616"; a
    // command without help text, and any other id, gives no anchor.
    if (id >= 1001 && id <= 1010) return QStringLiteral("panel-fields");
    if (id >= 1011 && id <= 1020) return QStringLiteral("panel-checks");
    if (id >= 1021 && id <= 1024) return QStringLiteral("ctl-%1").arg(id);
    if (id >= 57616 && id <= 57631) return QStringLiteral("cmd-57616");
    if (id == 103) return QStringLiteral("panel");
    if (!CommandHelpText(id).isEmpty()) return QStringLiteral("cmd-%1").arg(id);
    return {};
}

void ApplyContextHelp(QWidget* root) {
    if (!root) return;
    // Actions carry their command id in data(); they are handled first so the tool buttons below
    // can copy their action's text.
    for (QAction* a : root->findChildren<QAction*>()) {
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (ok && a->whatsThis().isEmpty()) {
            // Ids 57616 to 57623 take the text of 57616.
            const QString text = ContextHelpText(id >= 57616 && id <= 57623 ? 57616 : id);
            if (!text.isEmpty()) a->setWhatsThis(text);
        }
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // The root goes in too, so a numbered root gets its text as well.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // A numbered widget gets its text first, id 103 the panel text; as SetIfEmpty keeps the
        // first text, this wins over the kind-based texts below.
        if (const int id = NumberOf(w)) {
            if (id == 103) {
                SetIfEmpty(w, QString::fromUtf8(kPanelHelp));
            } else if (const QString text = ContextHelpText(id); !text.isEmpty()) {
                SetIfEmpty(w, text);
            }
        }
        if (auto* button = qobject_cast<QToolButton*>(w); button && button->defaultAction()) {
            SetIfEmpty(button, button->defaultAction()->whatsThis());
        } else if (qobject_cast<QToolBar*>(w)) {
            SetIfEmpty(w, QString::fromUtf8(kToolbarHelp));
        } else if (qobject_cast<QStatusBar*>(w)) {
            SetIfEmpty(w, QString::fromUtf8(kStatusHelp));
        } else if (qobject_cast<QMdiArea*>(w)) {
            SetIfEmpty(w, QString::fromUtf8(kAreaHelp));
        } else if (w->objectName().startsWith(QLatin1String("panel"))) {
            SetIfEmpty(w, QString::fromUtf8(kPanelHelp));
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Each page whose tab text is in kPages gets that page's text; other tabs get none.
            for (int i = 0; i < tabs->count(); ++i) {
                for (const PageHelp& p : kPages) {
                    if (tabs->tabText(i) == QString::fromUtf8(p.tab))
                        SetIfEmpty(tabs->widget(i), QString::fromUtf8(p.text));
                }
            }
        }
    }
}

void EnterContextHelp(QMainWindow* frame) {
    ApplyContextHelp(frame);
    // Texts are applied again right before the mode starts, so windows opened since installation
    // get theirs too.
    QWhatsThis::enterWhatsThisMode();
}

void ShowHelpForFocus(QMainWindow* frame) {
    QString anchor;
    // Walks from the focused widget up to, but not including, `frame`, stopping at the first
    // anchor found: a numbered control, then a widget named "panel...", then the current tab of a
    // tab widget.
    for (QWidget* w = QApplication::focusWidget(); w && w != frame && anchor.isEmpty();
         w = w->parentWidget()) {
        if (const int id = NumberOf(w)) anchor = HelpAnchor(id);
        if (!anchor.isEmpty()) break;
        if (w->objectName().startsWith(QLatin1String("panel"))) anchor = QStringLiteral("panel");
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            anchor = PageAnchor(tabs->tabText(tabs->currentIndex()));
    }
    // With nothing found the anchor is empty and the index page opens at its top.
    ShowHelp(anchor);
}

void InstallContextHelp(QMainWindow* frame) { ApplyContextHelp(frame); }

}  // namespace vektrum::shell
