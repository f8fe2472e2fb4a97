// Start-up, the command table (menus, toolbar) and the real dialogs behind the prompts.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "gui_fixture.h"
#include "listings/axis_dlg.h"
#include "shell/action_table.h"
#include "shell/command_ids.h"
#include "shell/vektrum_app.h"

namespace vektrum::test {
namespace {

// Runs `act` on the modal dialog of type T once it is open.
template <class T>
void WhenModal(std::function<void(T*)> act) {
    // A zero-delay single shot queues the lambda on the event loop, so it runs only after the
    // modal dialog has opened and is spinning its own loop; if the active modal widget is not a T,
    // the cast yields null and nothing happens.
    QTimer::singleShot(0, [act] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) act(w);
    });
}

// Each test starts with cleared settings and with `prompts` installed as the prompt handler, so
// error messages are recorded rather than shown.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSettings().clear();
        SetPrompts(&prompts);
    }
    void TearDown() override {
        // Uninstalling first means the global no longer points at `prompts`, which is destroyed
        // with the fixture.
        SetPrompts(nullptr);
        TestSettings().clear();
    }
    ScriptedPrompts prompts;
    // Each test gets its own temporary directory for the files it writes.
    QTemporaryDir dir;
};

// Three separate scopes each build a fresh app: no arguments gives one maximized window titled
// new1, and the next File New numbers the next window new2; an existing path is opened; a missing
// path makes start-up fail with exactly one error prompt.
TEST_F(AppTest, StartUpMakesNew1OrOpensTheFileOrFails) {
    {
        CVektrumApp app;
        ASSERT_TRUE(app.InitInstance({}));
        ASSERT_EQ(app.MainFrame()->Documents()->Frames().size(), 1);
        EXPECT_EQ(app.MainFrame()->ActiveFrame()->GetDocument()->Title(), "new1");
        EXPECT_TRUE(app.MainFrame()->ActiveFrame()->isMaximized());
        app.MainFrame()->OnCommand(cmd::kFileNew);
        EXPECT_EQ(app.MainFrame()->ActiveFrame()->GetDocument()->Title(), "new2");
    }
    {
        const QString path = dir.filePath("p.tnc");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file holds only kHeaderLine, written with its explicit size.
        f.write(kHeaderLine.data(), static_cast<qint64>(kHeaderLine.size()));
        f.close();
        CVektrumApp app;
        ASSERT_TRUE(app.InitInstance({path}));
        EXPECT_EQ(app.MainFrame()->ActiveFrame()->GetDocument()->PathName(), path);
    }
    {
        CVektrumApp app;
        EXPECT_FALSE(app.InitInstance({dir.filePath("missing.nc")}));
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_TRUE(prompts.errors[0].text.startsWith("Не могу открыть файл '"));
    }
}

TEST_F(AppTest, MenusAndToolbarFollowTheResources) {
    CMainFrame main;
    ActionTable* t = main.Actions();
    auto texts = [](QMenu* m) {
        QStringList s;
        for (QAction* a : m->actions()) s << (a->isSeparator() ? QString("-") : a->text());
        return s;
    };
    // The child-window command table has five menus, while the main-menu table checked below has
    // three.
    const auto& child = t->Menus(cmd::kChildMenu);
    ASSERT_EQ(child.size(), 5u);
    EXPECT_EQ(texts(child[0]), QStringList({"&Создать\tCtrl+N", "&Открыть...\tCtrl+O", "&Импорт", "&Закрыть",
                                            "Сохранить &Как...\tCtrl+S", "-", "&Печать...\tCtrl+P", "-",
                                            "Последний файл", "-", "Вы&ход"}));
    EXPECT_EQ(texts(child[1]), QStringList({"&Изменить знаки", "-", "Вы&резать\tCtrl+X",
                                            "&Копировать\tCtrl+C", "&Вставить\tCtrl+V"}));
    EXPECT_EQ(texts(child[2]),
              QStringList({"&Панель инструментов", "&Строка состояния", "Панель &редактирования", "&DNC"}));
    EXPECT_EQ(texts(child[3]), QStringList({"&Каскад", "&Мозаика", "&Упорядочить иконки"}));
    EXPECT_EQ(texts(child[4]), QStringList({"&Справка по Vektrum", "-", "&О программе"}));
    const auto& top = t->Menus(cmd::kMainMenu);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(texts(top[0]), QStringList({"&Создать\tCtrl+N", "&Открыть...\tCtrl+O", "&Импорт", "-",
                                          "Последний файл", "-", "&Выход"}));
    EXPECT_EQ(texts(top[1]),
              QStringList({"&Панель инструментов", "&Строка состояния", "Панель редактирования", "&DNC"}));
    EXPECT_EQ(texts(top[2]), QStringList({"&Справка по Vektrum", "-", "&О программе..."}));
    // With settings cleared in SetUp, the recent-file placeholder in the main menu is expected to
    // be disabled.
    EXPECT_FALSE(t->RecentPlaceholder(cmd::kMainMenu)->isEnabled());

    QStringList tips;
    // The toolbar is compared by tooltip, with each separator recorded as "-".
    for (QAction* a : main.ToolBar()->actions()) tips << (a->isSeparator() ? QString("-") : a->toolTip());
    EXPECT_EQ(tips, QStringList({"Создать", "Открыть", "Сохранить как", "-", "Cut", "Копировать", "Вставить",
                                 "-", "Печать", "-", "О программе", "Справка"}));
    EXPECT_EQ(t->MenuItem(cmd::kChildMenu, cmd::kViewDnc)->statusTip(),
              "Показать или скрыть страницу с  кодом DNC");
}

TEST_F(AppTest, RealAxisDialogsAnswerWithTheButtonNumber) {
    // Clearing the scripted prompts lets GetPrompts() fall back to the real dialogs, which
    // WhenModal then drives.
    SetPrompts(nullptr);
    WhenModal<CAddAxisDlg>([](CAddAxisDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Преобразование в код DNC");
        // Clicking the button named axis1026 is expected to make AskAxisDialog return
        // cmd::kAddAxisY.
        d->findChild<QPushButton*>("axis1026")->click();
    });
    EXPECT_EQ(GetPrompts().AskAxisDialog(nullptr, cmd::kAddAxisDialog), cmd::kAddAxisY);
    WhenModal<CRemoveAxisDlg>([](CRemoveAxisDlg* d) { d->reject(); });  // closed: the cancel result
    EXPECT_EQ(GetPrompts().AskAxisDialog(nullptr, cmd::kRemoveAxisDialog), 0);
}

// The real save prompt: code file first; the chosen filter's extension is added when none is
// typed.
TEST_F(AppTest, RealSavePromptAddsTheChosenFiltersExtension) {
    // Real dialogs are used here as well, so the file dialog below is an actual QFileDialog.
    SetPrompts(nullptr);
    QString firstFilter;
    // firstFilter records the filter preselected when the dialog opens. The lambda then switches
    // to the tnc filter and types a name without an extension.
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        firstFilter = d->selectedNameFilter();
        d->selectNameFilter("Текстовый файл (*.tnc)");
        d->selectFile(dir.filePath("prog"));
        // accept is called through the meta-object, as a slot, so the dialog closes as if
        // confirmed.
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto target = GetPrompts().AskSaveFile(nullptr, "Save As", dir.filePath("proposed"));
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(firstFilter, "Файл в коде ДЛК-9 (*.nc)");
    // Choosing the tnc filter gives fileType 2, and the bare name "prog" gains ".tnc".
    EXPECT_EQ(target->fileType, 2);
    EXPECT_EQ(target->path, dir.filePath("prog.tnc"));
}

}  // namespace
}  // namespace vektrum::test
