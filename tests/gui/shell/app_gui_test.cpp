// Start-up, the command table (menus, toolbar) and the real dialogs behind the prompts.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>

#include "gui/listings/axis_dlg.h"
#include "gui/shell/about_dlg.h"
#include "gui/shell/action_table.h"
#include "gui/shell/dialog_prompts.h"
#include "gui/shell/panel_dock.h"
#include "gui/shell/vektrum_app.h"
#include "gui/widgets/command_ids.h"
#include "gui_fixture.h"

namespace vektrum::test {
namespace {

// Runs `act` on the modal dialog of type T once it is open.
template <class T>
void WhenModal(std::function<void(T*)> act) {
    // The zero delay lets the callback run only once the event loop turns, which happens inside
    // the modal loop the caller enters next, so by then the dialog is the active modal widget.
    QTimer::singleShot(0, [act] {
        // If no modal widget is open, or it is not a T, `act` is skipped without a failure; the
        // test's later expectations have to catch that.
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) act(w);
    });
}

// Fixture for the shell tests; each one builds its own application or main frame from these
// members.
class AppTest : public ::testing::Test {
protected:
    // The test settings are cleared before and after each test, so recent files or window places
    // stored by one test are not seen by the next.
    void SetUp() override { TestSettings().clear(); }
    void TearDown() override { TestSettings().clear(); }
    // Scripted answers; a question that has no queued answer records a test failure.
    ScriptedPrompts prompts;
    // Opens the real dialogs, so each test using it must first arrange through WhenModal to answer
    // them, or the call would wait for a user.
    QtPrompts real;  // the program's own dialogs
    // Temporary folder for the files the tests write; it is removed with the fixture.
    QTemporaryDir dir;
};

// Three applications in separate scopes share one `prompts`: no argument gives a maximised "new1",
// an existing path opens that file, and a missing path fails with one error.
TEST_F(AppTest, StartUpMakesNew1OrOpensTheFileOrFails) {
    {
        CVektrumApp app(prompts);
        ASSERT_TRUE(app.InitInstance({}));
        ASSERT_EQ(app.MainFrame()->Documents()->Frames().size(), 1);
        EXPECT_EQ(app.MainFrame()->ActiveFrame()->GetDocument()->Title(), "new1");
        EXPECT_TRUE(app.MainFrame()->ActiveFrame()->isMaximized());
        // Numbering continues within one application: the next new document is "new2".
        app.MainFrame()->OnCommand(cmd::kFileNew);
        EXPECT_EQ(app.MainFrame()->ActiveFrame()->GetDocument()->Title(), "new2");
    }
    {
        const QString path = dir.filePath("p.tnc");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file holding only the header line is enough to open as a program.
        f.write(kHeaderLine.data(), static_cast<qint64>(kHeaderLine.size()));
        f.close();
        CVektrumApp app(prompts);
        ASSERT_TRUE(app.InitInstance({path}));
        EXPECT_EQ(app.MainFrame()->ActiveFrame()->GetDocument()->PathName(), path);
    }
    {
        CVektrumApp app(prompts);
        // Because `prompts` is shared, an error count of exactly 1 also shows the first two
        // start-ups reported no error.
        EXPECT_FALSE(app.InitInstance({dir.filePath("missing.nc")}));
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_TRUE(prompts.errors[0].text.startsWith("Не могу открыть файл '"));
    }
}

// A file whose name begins with "-" is opened, with "--" before it or without.
TEST_F(AppTest, StartUpOpensAFileNamedLikeAFlag) {
    QFile f(dir.filePath("-leading.tnc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kHeaderLine.data(), static_cast<qint64>(kHeaderLine.size()));
    f.close();
    // The file name is relative, so it is resolved against the current folder; that folder is set
    // to the temporary one and restored afterwards.
    const QString was = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Once bare and once after "--", which ends option parsing; both must open the same file as a
    // document titled by its name.
    for (const QStringList& params : {QStringList{"-leading.tnc"}, QStringList{"--", "-leading.tnc"}}) {
        SCOPED_TRACE(params.join(' ').toStdString());
        CVektrumApp app(prompts);
        ASSERT_TRUE(app.InitInstance(params));
        ASSERT_EQ(app.MainFrame()->Documents()->Frames().size(), 1);
        EXPECT_EQ(app.MainFrame()->ActiveFrame()->GetDocument()->Title(), "-leading.tnc");
    }
    QDir::setCurrent(was);
    EXPECT_TRUE(prompts.errors.empty());
}

// With a document open the child menu has five popups; the main menu, used with no document, has
// three.
TEST_F(AppTest, MenusAndToolbarFollowTheResources) {
    CMainFrame main(prompts);
    ActionTable* t = main.Actions();
    auto texts = [](QMenu* m) {
        QStringList s;
        // Separators are written as "-" so their positions are compared along with the texts.
        for (QAction* a : m->actions()) s << (a->isSeparator() ? QString("-") : a->text());
        return s;
    };
    const auto& child = t->Menus(cmd::kChildMenu);
    ASSERT_EQ(child.size(), 5u);
    EXPECT_EQ(texts(child[0]),
              QStringList({"&Создать	Ctrl+N", "&Открыть...	Ctrl+O", "&Импорт", "&Закрыть",
                           "Сохранить &Как...	Ctrl+S", "Сохранить код DNC...", "Сведения о программе...",
                           "-", "&Печать...	Ctrl+P", "-", "Последний файл", "-", "Вы&ход"}));
    EXPECT_EQ(texts(child[1]), QStringList({"&Отменить	Ctrl+Z", "&Повторить	Ctrl+Y", "-",
                                            "&Изменить знаки", "Проверить программу", "-",
                                            "Вы&резать	Ctrl+X", "&Копировать	Ctrl+C", "&Вставить	Ctrl+V",
                                            "-", "&Найти...	Ctrl+F", "Перейти к кадру...	Ctrl+G"}));
    EXPECT_EQ(texts(child[2]), QStringList({"&Панель инструментов", "&Строка состояния",
                                            "Панель &редактирования", "&DNC", "&Траектория"}));
    EXPECT_EQ(texts(child[3]), QStringList({"&Каскад", "&Мозаика", "&Упорядочить иконки"}));
    EXPECT_EQ(texts(child[4]), QStringList({"&Справка по Vektrum", "-", "&О программе"}));
    const auto& top = t->Menus(cmd::kMainMenu);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(texts(top[0]), QStringList({"&Создать\tCtrl+N", "&Открыть...\tCtrl+O", "&Импорт", "-",
                                          "Последний файл", "-", "&Выход"}));
    EXPECT_EQ(texts(top[1]), QStringList({"&Панель инструментов", "&Строка состояния",
                                          "Панель редактирования", "&DNC", "&Траектория"}));
    EXPECT_EQ(texts(top[2]), QStringList({"&Справка по Vektrum", "-", "&О программе..."}));
    // Settings were cleared in SetUp, so there are no recent files and the placeholder stays
    // disabled.
    EXPECT_FALSE(t->RecentPlaceholder(cmd::kMainMenu)->isEnabled());

    QStringList tips;
    // Tool tips are listed in toolbar order, with "-" for each separator.
    for (QAction* a : main.ToolBar()->actions()) tips << (a->isSeparator() ? QString("-") : a->toolTip());
    EXPECT_EQ(tips,
              QStringList({"Создать", "Открыть", "Сохранить как", "-", "Cut", "Копировать", "Вставить", "-",
                           "Отменить", "Повторить", "-", "Печать", "-", "О программе", "Справка"}));
    EXPECT_EQ(t->MenuItem(cmd::kChildMenu, cmd::kViewDnc)->statusTip(),
              "Показать или скрыть страницу с  кодом DNC");
    // The toolbar's images stand beside the menu items of the same commands.
    for (int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSaveAs, cmd::kFilePrint, cmd::kAppAbout})
        EXPECT_FALSE(t->MenuItem(cmd::kChildMenu, id)->icon().isNull()) << id;
    // The DNC command has no toolbar button, so its menu item gets no image.
    EXPECT_TRUE(t->MenuItem(cmd::kChildMenu, cmd::kViewDnc)->icon().isNull());
    // No context menu on the bars: it would hide the panel without storing "Enter".
    EXPECT_EQ(static_cast<QMainWindow&>(main).createPopupMenu(), nullptr);
}

// The editing panel's dock: top or bottom only, moved by a gripper, no close button, no title.
TEST_F(AppTest, PanelDocksAtTopOrBottomWithAGripperOnly) {
    CMainFrame main(prompts);
    QDockWidget* dock = main.Dock()->Dock();
    EXPECT_EQ(dock->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    EXPECT_EQ(main.dockWidgetArea(dock), Qt::TopDockWidgetArea);
    EXPECT_FALSE(dock->features().testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetMovable));
    // A title bar widget of its own replaces the default title; having no label in it means no
    // title text is shown.
    ASSERT_NE(dock->titleBarWidget(), nullptr);
    EXPECT_TRUE(dock->titleBarWidget()->findChildren<QLabel*>().isEmpty());
}

// Accelerator table 128: each key reaches its command.
TEST_F(AppTest, AcceleratorsReachTheirCommands) {
    CMainFrame main(prompts);
    // Cutting every connection from the table to the frame keeps the commands from running (and
    // opening dialogs), while the spy still sees the `triggered` signal.
    QObject::disconnect(main.Actions(), nullptr, &main, nullptr);  // only the routing is looked at
    // Shortcuts reach actions only while the window is shown and active, hence the wait for
    // activation before any key.
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int id;
    };
    // Several rows map a second key to the same command, e.g. Shift+Delete and Ctrl+X both to cut.
    const Row rows[] = {
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, cmd::kFileNew},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, cmd::kFileOpen},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, cmd::kFileSaveAs},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, cmd::kFilePrint},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, cmd::kEditCut},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, cmd::kEditCopy},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, cmd::kEditPaste},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, cmd::kEditCut},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, cmd::kEditCopy},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, cmd::kEditPaste},
        {"F6", Qt::Key_F6, Qt::NoModifier, cmd::kNextPane},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, cmd::kPrevPane},
        {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, cmd::kContextHelp},
        {"F1", Qt::Key_F1, Qt::NoModifier, cmd::kHelp},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, cmd::kEditUndo},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, cmd::kEditUndo},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, cmd::kEditRedo},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, cmd::kEditRedo},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, cmd::kEditFind},
        {"F3", Qt::Key_F3, Qt::NoModifier, cmd::kEditRepeat},
        {"Shift+F3", Qt::Key_F3, Qt::ShiftModifier, cmd::kFindPrevious},
        {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, cmd::kGoToBlock},
    };
    for (const Row& row : rows) {
        // A fresh spy for each row, so the count covers only this key; exactly 1 also shows that
        // no other action claims it.
        QSignalSpy spy(main.Actions(), &ActionTable::triggered);
        QTest::keyClick(&main, row.key, row.mods);
        ASSERT_EQ(spy.count(), 1) << row.name;
        EXPECT_EQ(spy.at(0).at(0).toInt(), row.id) << row.name;
    }
}

// The message pane: the idle prompt, and the context help prompt while that mode is on.
TEST_F(AppTest, MessagePaneTellsTheContextHelpMode) {
    CMainFrame main(prompts);
    main.show();
    EXPECT_EQ(main.statusBar()->currentMessage(), "Для вызова справки, нажмите F1");
    // Entering the context help mode changes the pane's message; leaving it must bring back the
    // idle prompt.
    QWhatsThis::enterWhatsThisMode();
    EXPECT_EQ(main.statusBar()->currentMessage(), "Выбрать объект, для которого требуется вызов справки");
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_EQ(main.statusBar()->currentMessage(), "Для вызова справки, нажмите F1");
}

// The recent files under "Последний файл": numbered, abbreviated, a "&" of a path shown as itself.
TEST_F(AppTest, RecentFilesShowInTheFileMenu) {
    // Written before the frame is built, so the frame finds them in the settings.
    settings::WriteRecentFiles({"/tmp/a&b.tnc", "/home/user/very/long/folder/names/program.nc"});
    CMainFrame main(prompts);
    QMenu* file = main.Actions()->FilePopup(cmd::kMainMenu);
    // Emitting aboutToShow fills the recent entries as opening the menu would.
    emit file->aboutToShow();
    QStringList shown;
    // Only visible, non-separator items are kept, so unused recent slots and the hidden
    // placeholder drop out.
    for (QAction* a : file->actions())
        if (a->isVisible() && !a->isSeparator()) shown << a->text();
    EXPECT_EQ(shown, QStringList({"&Создать\tCtrl+N", "&Открыть...\tCtrl+O", "&Импорт", "&1 /tmp/a&&b.tnc",
                                  "&2 /home/.../names/program.nc", "&Выход"}));
}

// Dialog 108: its texts, the version right of the title, OK the default button; Escape closes it.
TEST_F(AppTest, AboutDialogShowsTitleAndVersion) {
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "О программе Vektrum");
    QLabel* title = nullptr;
    QLabel* version = nullptr;
    for (QLabel* l : dlg.findChildren<QLabel*>()) {
        if (l->text() == "Текст-ДЛК-9 конвертер") title = l;
        if (l->text() == "Версия 1.1") version = l;
    }
    ASSERT_TRUE(title && version);
    // The version label must start to the right of where the title ends, i.e. beside it on the
    // same row.
    EXPECT_GT(version->geometry().left(), title->geometry().right());
    // Found by object name; it must be the default button and lie within the dialog's width.
    auto* ok = dlg.findChild<QPushButton*>("button1");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_LE(ok->geometry().right(), dlg.width());
    // Escape rejects the dialog, so exec returns Rejected.
    QTimer::singleShot(0, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

// The real message boxes break the program's messages only where they say "\r\n".
TEST_F(AppTest, RealMessageBoxKeepsEachLineWhole) {
    const QString first = "Программа обнаружила, что в одном из кадров частота кадра превышает";
    const QString second = "введенное значения для максимальной частоты. Продолжить?";
    QString shown;
    int labelWidth = 0, needed = 0;
    // The label's width is measured while the box is open: it must fit the whole first line, so Qt
    // does not wrap it.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        if (label) {
            labelWidth = label->width();
            needed = label->fontMetrics().horizontalAdvance(first);
        }
        box->button(QMessageBox::No)->click();
    });
    // The "\r\n" in the message must reach the box as a single "\n".
    EXPECT_EQ(real.AskYesNo(nullptr, kErrorCaption, first + "\r\n" + second), Answer::No);
    EXPECT_EQ(shown, first + "\n" + second);
    EXPECT_GE(labelWidth, needed);
}

TEST_F(AppTest, RealAxisDialogsAnswerWithTheButtonNumber) {
    // The button named "axis1026" is Y, the same number the axis dialog test expects for Y in the
    // add dialog.
    WhenModal<CAddAxisDlg>([](CAddAxisDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Преобразование в код DNC");
        d->findChild<QPushButton*>("axis1026")->click();
    });
    EXPECT_EQ(real.AskAxisDialog(nullptr, cmd::kAddAxisDialog), cmd::kAddAxisY);
    // Rejecting gives 0, which none of the axis buttons (1025 to 1033) returns.
    WhenModal<CRemoveAxisDlg>([](CRemoveAxisDlg* d) { d->reject(); });  // closed: the cancel result
    EXPECT_EQ(real.AskAxisDialog(nullptr, cmd::kRemoveAxisDialog), 0);
}

// The real save prompt: code file first; the chosen filter's extension is added when none is
// typed.
TEST_F(AppTest, RealSavePromptAddsTheChosenFiltersExtension) {
    QString firstFilter;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        // Read before any change, this is the filter the dialog opens with.
        firstFilter = d->selectedNameFilter();
        d->selectNameFilter("Текстовый файл (*.tnc)");
        d->selectFile(dir.filePath("prog"));
        // Accepting with the text filter and the bare name "prog" must give "prog.tnc" and the
        // text type.
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto target = real.AskSaveFile(nullptr, "Save As", dir.filePath("proposed"));
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(firstFilter, "Файл в коде ДЛК-9 (*.nc)");
    EXPECT_EQ(target->type, FileType::Text);
    EXPECT_EQ(target->path, dir.filePath("prog.tnc"));
}

// A name typed without its extension takes the chosen type's extension before the dialog
// checks it: an existing file of that name is replaced only after the question, and stays
// as it was while the question is open and after No.
TEST_F(AppTest, RealSavePromptAsksBeforeReplacingTheFileWithTheAddedExtension) {
    // fileType 0 means no target is expected (the answer was No), 1 a code file, 2 a text file.
    struct Case {
        const char* name;
        const char* filter;
        const char* file;
        QMessageBox::StandardButton answer;
        int fileType;
    };
    const Case cases[] = {
        {"code_file_no", "Файл в коде ДЛК-9 (*.nc)", "prog.nc", QMessageBox::No, 0},
        {"code_file_yes", "Файл в коде ДЛК-9 (*.nc)", "prog.nc", QMessageBox::Yes, 1},
        {"text_no", "Текстовый файл (*.tnc)", "prog.tnc", QMessageBox::No, 0},
        {"text_yes", "Текстовый файл (*.tnc)", "prog.tnc", QMessageBox::Yes, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own: the one file there, so the name typed is not completed to another.
        ASSERT_TRUE(QDir(dir.path()).mkpath(c.name));
        const QString folder = dir.filePath(c.name);
        const QString existing = folder + "/" + c.file;
        {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old contents");
        }
        QString question, contentsMeanwhile;
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            d->setDirectory(folder);
            d->selectNameFilter(QString::fromUtf8(c.filter));
            // The name field is found by its object name in the widget-based file dialog.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, "prog");
            // The completer's popup is hidden so that Return reaches the dialog and not the
            // completer.
            if (QCompleter* completer = name->completer()) completer->popup()->hide();
            // Armed before Return is pressed: the replace question opens as a modal box inside the
            // file dialog's handling of that key.
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                QFile f(existing);
                // Read while the question is still open, to show the file has not been replaced
                // yet.
                if (f.open(QIODevice::ReadOnly)) contentsMeanwhile = QString::fromLatin1(f.readAll());
                box->button(c.answer)->click();
            });
            QTest::keyClick(name, Qt::Key_Return);
            // After No the file dialog stays open; rejecting it makes AskSaveFile return no
            // target.
            if (d->isVisible()) d->reject();  // No: the dialog is still open
        });
        const auto target = real.AskSaveFile(nullptr, "Save As", QString());
        EXPECT_TRUE(question.contains(c.file)) << question.toStdString();
        EXPECT_EQ(contentsMeanwhile, "old contents");
        // A target comes back only when the answer was Yes.
        EXPECT_EQ(target.has_value(), c.fileType != 0);
        if (target) {
            EXPECT_EQ(target->path, existing);
            EXPECT_EQ(target->type, c.fileType == 1 ? FileType::Code : FileType::Text);
        }
    }
}

// The caption: the program's title, then the active document's, in brackets while its window
// is maximised; whatever the area did on maximising and restoring.
TEST_F(AppTest, CaptionFollowsTheActiveDocumentWindow) {
    CVektrumApp app(prompts);
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* m = app.MainFrame();
    auto caption = [m] {
        // Pending events are handled first, so any queued caption update has been applied before
        // the title is read.
        QApplication::processEvents();
        return m->windowTitle();
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        QString want;
    };
    // The steps build on one another: cascading and tiling restore the windows, so the brackets
    // go; closing new2 leaves new1 restored, and with no window left only the program's title
    // remains.
    const Step steps[] = {
        {"start", [] {}, "Текст-ДЛК-9 конвертер - [new1]"},
        {"cascade", [m] { m->OnCommand(cmd::kWindowCascade); }, "Текст-ДЛК-9 конвертер - new1"},
        {"maximised again", [m] { m->ActiveFrame()->showMaximized(); }, "Текст-ДЛК-9 конвертер - [new1]"},
        {"restored", [m] { m->ActiveFrame()->showNormal(); }, "Текст-ДЛК-9 конвертер - new1"},
        {"new2", [m] { m->OnCommand(cmd::kFileNew); }, "Текст-ДЛК-9 конвертер - [new2]"},
        {"tiled", [m] { m->OnCommand(cmd::kWindowTile); }, "Текст-ДЛК-9 конвертер - new2"},
        {"closed", [m] { m->ActiveFrame()->close(); }, "Текст-ДЛК-9 конвертер - new1"},
        {"all closed", [m] { m->ActiveFrame()->close(); }, "Текст-ДЛК-9 конвертер"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(caption(), step.want) << step.name;
    }
}

}  // namespace
}  // namespace vektrum::test
