// The main window wired to the import, printing, help, dropped files, the command line's start
// actions and later starts of the program.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <atomic>
#include <thread>

#include "gui/iso/gcode_import_dlg.h"
#include "gui/iso/iso_import_dlg.h"
#include "gui/shell/action_table.h"
#include "gui/shell/help_window_qt.h"
#include "gui/shell/integration_qt.h"
#include "gui/shell/shell_registration_qt.h"
#include "gui/shell/vektrum_app.h"
#include "gui/widgets/command_ids.h"
#include "gui_fixture.h"

namespace vektrum::test {
namespace {

// The ISO fixtures of the import's own tests.
const QString kIsoData = QStringLiteral(VEKTRUM_ISO_DATA);

// Converts the PDF to text, keeping the layout, and writes it to standard output; if the tool is
// missing or takes more than 30 seconds, the result is empty.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class IntegrationGui : public GuiTest {
protected:
    // The base setup comes first because the integration is built on the window that the base
    // setup creates.
    void SetUp() override {
        GuiTest::SetUp();
        // The old TMPDIR is saved so it can be restored; pointing it at the fixture's own folder
        // lets LeftInTemp see any temporary file the program leaves behind.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // New documents made through the integration come from the fixture's NewDoc, so they are
        // frames of this window.
        integration = std::make_unique<shell::Integration>(main.get(), [this] { return NewDoc(); });
        // The socket lives in the test's temporary folder, and desktop registration is turned off
        // before Install.
        integration->SetSocketPath(dir.filePath("instance.sock"));
        integration->SetRegisterDesktop(false);
        integration->Install();
    }
    void TearDown() override {
        // The integration is destroyed before the base teardown destroys the window it was given.
        integration.reset();
        qputenv("TMPDIR", oldTmp);
        GuiTest::TearDown();
    }
    // Hidden entries are listed too, so a leftover dot-file still counts.
    QStringList LeftInTemp() const {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Answers the parameter dialog as soon as it is up.
    void AnswerImportDialog(const char* a, const char* t, const char* j, bool ok = true) {
        // A zero-delay timer runs only once the event loop turns, and that happens inside the
        // dialog's own modal loop, so the dialog is the active modal widget by then.
        QTimer::singleShot(0, main.get(), [=] {
            auto* dlg = qobject_cast<CIsoImportDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr) << "no parameter dialog";
            // The three values are typed into edits 1001, 1002 and 1003, in that order.
            QTest::keyClicks(dlg->Edit(1001), a);
            QTest::keyClicks(dlg->Edit(1002), t);
            QTest::keyClicks(dlg->Edit(1003), j);
            QTest::mouseClick(ok ? dlg->OkButton() : dlg->CancelButton(), Qt::LeftButton);
        });
    }

    QTemporaryDir tmp;
    QByteArray oldTmp;
    std::unique_ptr<shell::Integration> integration;
};

TEST_F(IntegrationGui, ImportIsoCommandMakesAnUnsavedDocumentAndLeavesNoTemporaryFile) {
    // Because one document is already open, the imported one is expected to be titled "new2".
    NewDoc();  // one document already open
    prompts.openPath = kIsoData + "/gui_three_moves.iso";
    AnswerImportDialog("1000", "1", "100");
    // While the command runs, TMPDIR names a folder that does not exist, so the import passes only
    // if it needs no temporary file.
    qputenv("TMPDIR", "/nonexistent/dir");  // the import and its document need no file
    main->OnCommand(cmd::kImportIso);
    // TMPDIR is restored at once, so LeftInTemp looks in the fixture's folder again.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    ASSERT_EQ(main->Documents()->Frames().size(), 2);
    CVektrumDoc* doc = Active()->GetDocument();
    EXPECT_EQ(doc->Title(), QStringLiteral("new2"));
    EXPECT_TRUE(doc->IsModified());
    const std::string& text = doc->Text();
    // rfind with a start position of 0 returns 0 only if the text begins with the header line.
    EXPECT_EQ(text.rfind(kHeaderLine, 0), 0u);
    EXPECT_NE(text.find("+0300   -0100   +0000   +0000           20   210   0   1   K\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("+0000   +0000   -0050   +0000           40   240   0   5   K\r\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(prompts.errors.empty());
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(' ').toStdString();
}

// The three cases share one set of prompts; only the refused file may add an error, which is why
// errors are checked empty after the two cancels.
TEST_F(IntegrationGui, ImportIsoCancelledOrRefusedMakesNoDocument) {
    {
        SCOPED_TRACE("file dialog cancelled");
        prompts.openPath.clear();
        main->OnCommand(cmd::kImportIso);
    }
    {
        SCOPED_TRACE("parameter dialog cancelled");
        prompts.openPath = kIsoData + "/gui_three_moves.iso";
        AnswerImportDialog("1000", "1", "100", /*ok=*/false);
        main->OnCommand(cmd::kImportIso);
    }
    EXPECT_TRUE(prompts.errors.empty());
    {
        SCOPED_TRACE("refused: invalid feed word");
        prompts.openPath = kIsoData + "/gui_bad_feed.iso";
        AnswerImportDialog("1000", "1", "100");
        main->OnCommand(cmd::kImportIso);
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0].caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(prompts.errors[0].owner, main.get());
    }
    // None of the three runs may leave a document window or a temporary file behind.
    EXPECT_TRUE(main->Documents()->Frames().isEmpty());
    EXPECT_TRUE(LeftInTemp().isEmpty());
}

TEST_F(IntegrationGui, ImportGcodeCommandRemembersItsFieldsAndMakesADocument) {
    const QString program = WriteFile("pocket.ngc", "S1000 M3\nG0 Z5\nG1 Z-1 F300\nX20\nM30\n");
    // Each run answers the dialog as soon as it is up: records the fields it starts with, types
    // the given ones and presses OK.
    auto answer = [&](QStringList* seen, QStringList typed) {
        // This is captured so the timer can be attached to the window.
        QTimer::singleShot(0, main.get(), [=, this] {
            auto* dlg = qobject_cast<CGcodeImportDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr) << "no G-code import dialog";
            // Each field is recorded before it is changed; fields past the end of the typed list
            // keep the values they started with.
            for (int f = 0; f < CGcodeImportDlg::kFieldCount; ++f) {
                QLineEdit* edit = dlg->Edit(CGcodeImportDlg::Field(f));
                *seen << edit->text();
                if (f < typed.size()) {
                    edit->clear();
                    QTest::keyClicks(edit, typed[f]);
                }
            }
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
    };
    QStringList first, second;
    prompts.openPath = program;
    prompts.answers = {Answer::Yes};  // go on after the list of skipped words
    // The first run's recorded fields show the start values; the six typed values should appear as
    // the second run's start values.
    answer(&first, {"100", "500", "0.05", "1000", "1", "999"});
    main->OnCommand(cmd::kImportGcode);
    EXPECT_EQ(first, QStringList({"100", "1000", "0.01", "", "", ""}));
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].caption, QStringLiteral("Предупреждение"));
    EXPECT_TRUE(prompts.questions[0].text.contains(QStringLiteral("S — обороты шпинделя")));
    ASSERT_EQ(main->Documents()->Frames().size(), 1);
    EXPECT_TRUE(Active()->GetDocument()->IsModified());
    // Z 5 mm at 500 mm/min: 1.67 frames a second; X 20 mm at 300 mm/min: 0.25.
    const std::string& text = Active()->GetDocument()->Text();
    EXPECT_NE(text.find("+0000   +0000   +0500   +0000           00   216"), std::string::npos) << text;
    EXPECT_NE(text.find("+2000   +0000   +0000   +0000           00   425"), std::string::npos) << text;

    // The next import starts with the fields of the last one.
    prompts.answers = {Answer::No};  // stop at the list: back to the dialog, then cancelled
    // The No answer to the skipped-word question sends the dialog back up; the inner timer then
    // runs in the new modal loop and cancels it.
    QTimer::singleShot(0, main.get(), [&] {
        auto* dlg = qobject_cast<CGcodeImportDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        for (int f = 0; f < CGcodeImportDlg::kFieldCount; ++f)
            second << dlg->Edit(CGcodeImportDlg::Field(f))->text();
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        QTimer::singleShot(0, main.get(), [dlg] { QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton); });
    });
    main->OnCommand(cmd::kImportGcode);
    // The second run has to start from exactly what the first run typed.
    EXPECT_EQ(second, QStringList({"100", "500", "0.05", "1000", "1", "999"}));
    // Cancelling the second run adds no frame, so the first import's document stays the only one.
    EXPECT_EQ(main->Documents()->Frames().size(), 1);
    EXPECT_TRUE(main->Actions()->MenuItem(cmd::kChildMenu, cmd::kImportGcode)->isEnabled());
    EXPECT_EQ(main->Actions()->MenuItem(cmd::kChildMenu, cmd::kImportGcode)->text(),
              QStringLiteral("G-код (CAM)..."));
}

TEST_F(IntegrationGui, PrintCommandPrintsTheActiveDocument) {
    // The test is skipped when a real default printer exists, so nothing reaches paper.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "would print on the real default printer";
    const QString pdf = dir.filePath("out.pdf");
    // The printer prompt sends the output to a PDF file in the test folder and reports it as
    // accepted.
    prompts.askPrinter = [&](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    const std::string block = Block({.x = "+0012", .y = "-0003", .z = "+0100", .signs = "2", .f = "205"});
    Open(WriteFile("p.tnc", std::string(kHeaderLine) + block));
    main->OnCommand(cmd::kFilePrint);
    const QString printed = PdfText(pdf);
    // The first 68 characters of the block are compared with whitespace runs collapsed on both
    // sides, so spacing in the PDF layout does not matter.
    EXPECT_TRUE(printed.simplified().contains(QString::fromLatin1(block.data(), 68).simplified()))
        << printed.toStdString();
}

TEST_F(IntegrationGui, LaterStartHandsItsFileToTheRunningInstance) {
    const QString file = WriteFile("later.tnc", std::string(kHeaderLine));
    ASSERT_TRUE(integration->Instance()->IsListening());
    // A second integration with no document factory acts as the later start of the program.
    shell::Integration later(main.get(), {});
    later.SetSocketPath(dir.filePath("instance.sock"));
    std::atomic<int> handed{-1};
    // HandOver blocks, so it runs on a thread while this thread keeps processing events, which the
    // listening instance needs in order to answer; -1 means "not finished yet".
    std::thread start([&] { handed = later.HandOver({file}) ? 1 : 0; });
    while (handed < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    start.join();
    EXPECT_EQ(handed, 1);
    // The document may open after the hand-over has returned, so the count is polled until it
    // matches.
    QTRY_COMPARE(main->Documents()->Frames().size(), 1);
    EXPECT_EQ(Active()->GetDocument()->PathName(), QFileInfo(file).absoluteFilePath());

    shell::Integration noServer(main.get(), {});
    noServer.SetSocketPath(dir.filePath("nobody.sock"));
    EXPECT_FALSE(noServer.HandOver({file})) << "nobody to hand over to: this start goes on";
    // An empty parameter list is refused even though a server is listening.
    EXPECT_FALSE(later.HandOver({})) << "an empty command line is never handed over";
}

// "open FIFO" from a later start is refused at once; the running instance goes on serving.
TEST_F(IntegrationGui, HandedOverFifoIsRefusedAndTheInstanceGoesOn) {
    const QString fifo = dir.filePath("fifo.tnc");
    // The FIFO is created with owner read and write rights only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString file = WriteFile("after.tnc", std::string(kHeaderLine));
    shell::Integration later(main.get(), {});
    later.SetSocketPath(dir.filePath("instance.sock"));
    // The FIFO is handed over first and a regular file after it; both hand-overs succeed, and the
    // file still opening shows that the instance kept serving.
    for (const QString& path : {fifo, file}) {
        std::atomic<int> handed{-1};
        std::thread start([&] { handed = later.HandOver({path}) ? 1 : 0; });
        while (handed < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        start.join();
        EXPECT_EQ(handed, 1) << path.toStdString();
    }
    QTRY_COMPARE(main->Documents()->Frames().size(), 1);
    EXPECT_EQ(Active()->GetDocument()->PathName(), file);
    // The FIFO yields exactly one error, and no document.
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0].text,
              "Не могу открыть файл '" + fifo + "': это не файл, а папка, канал или устройство.");
}

TEST_F(IntegrationGui, DroppedFilesOpenAsDocuments) {
    const QString a = WriteFile("a.tnc", std::string(kHeaderLine));
    const QString b = WriteFile("b.tnc", std::string(kHeaderLine));
    QMimeData data;
    // Two local files and one remote URL are offered; only two frames are expected, so the remote
    // URL opens nothing.
    data.setUrls(
        {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl(QStringLiteral("https://example.org/x.tnc"))});
    const QPoint at = main->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.get(), &enter);
    // The drop is sent only after the drag-enter is accepted, the same order a real drag follows.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.get(), &drop);
    ASSERT_EQ(main->Documents()->Frames().size(), 2);
    // The first frame is the first file dropped, by its absolute path.
    EXPECT_EQ(main->Documents()->Frames()[0]->GetDocument()->PathName(), QFileInfo(a).absoluteFilePath());
}

// The toolbar's buttons are enabled by their commands' rows: the document commands only while
// a document window is open, copy only with a selection, undo and redo only with a step to take
// (a new document has neither), cut and paste never (the pages are read-only).
TEST_F(IntegrationGui, ToolbarButtonsFollowTheActiveDocument) {
    // Each row names a toolbar command and whether its button is enabled without a document and
    // with one.
    struct Row {
        const char* name;
        int id;
        bool withoutDocument;
        bool withDocument;
    };
    const Row rows[] = {
        {"new", cmd::kFileNew, true, true},
        {"open", cmd::kFileOpen, true, true},
        {"save_as", cmd::kFileSaveAs, false, true},
        {"cut", cmd::kEditCut, false, false},
        {"copy", cmd::kEditCopy, false, false},
        {"paste", cmd::kEditPaste, false, false},
        {"undo", cmd::kEditUndo, false, false},
        {"redo", cmd::kEditRedo, false, false},
        {"print", cmd::kFilePrint, false, true},
        {"about", cmd::kAppAbout, true, true},
        {"context_help", cmd::kContextHelp, true, true},
    };
    // The toolbar action is found by the command id in its data, skipping separators; null if it
    // is missing, which the row check reports.
    auto button = [this](int id) -> QAction* {
        for (QAction* a : main->ToolBar()->actions())
            if (!a->isSeparator() && a->data().toInt() == id) return a;
        return nullptr;
    };
    auto expectStates = [&](bool hasDocument) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            QAction* a = button(r.id);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->isEnabled(), hasDocument ? r.withDocument : r.withoutDocument);
        }
    };
    // The states are checked before any document exists, with one open, and again after it is
    // closed, so disabling has to follow the close as well.
    expectStates(false);
    CChildFrame* f = NewDoc();
    expectStates(true);
    // The sign-change item of the document menu is enabled while a document is open.
    EXPECT_TRUE(main->Actions()->MenuItem(cmd::kChildMenu, cmd::kChangeSigns)->isEnabled());
    f->close();
    expectStates(false);
}

TEST_F(IntegrationGui, EveryCommandAndPanelControlHasContextHelp) {
    for (int menuId : {cmd::kMainMenu, cmd::kChildMenu}) {
        for (QMenu* menu : main->Actions()->Menus(menuId)) {
            for (QAction* a : menu->actions()) {
                // Separators and entries that open a submenu have no help of their own and are
                // skipped.
                if (a->isSeparator() || a->menu()) continue;
                EXPECT_FALSE(a->whatsThis().isEmpty()) << menuId << " " << a->text().toStdString();
            }
        }
    }
    for (QAction* a : main->ToolBar()->actions()) {
        if (a->isSeparator()) continue;
        auto* button = qobject_cast<QToolButton*>(main->ToolBar()->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->whatsThis().isEmpty()) << a->text().toStdString();
    }
    for (int id = 1001; id <= 1024; ++id) {
        // Panel controls are found by the object name made from their id.
        auto* w = main->findChild<QWidget*>(QString::number(id));
        ASSERT_NE(w, nullptr) << id;
        EXPECT_FALSE(w->whatsThis().isEmpty()) << id;
    }
    EXPECT_TRUE(main->Actions()->MenuItem(cmd::kMainMenu, cmd::kHelpIndex)->isEnabled());
    EXPECT_TRUE(main->Actions()->MenuItem(cmd::kMainMenu, cmd::kImportIso)->isEnabled());
    // The window icon has to offer a 48 by 48 size.
    EXPECT_TRUE(main->windowIcon().availableSizes().contains(QSize(48, 48))) << "the program's own icon";
    // Offscreen the lock keys are unknown: the panes stay neutral.
    for (QLabel* l : main->statusBar()->findChildren<QLabel*>()) {
        if (l->text() == QLatin1String("CAP")) {
            EXPECT_FALSE(l->isEnabled());
        }
    }
}

TEST_F(IntegrationGui, HelpCommandsOpenTheManual) {
    main->OnCommand(cmd::kHelpIndex);
    // The lambda runs at once and returns the first visible help window among the top-level
    // widgets, or null.
    auto* help = qobject_cast<shell::HelpWindow*>([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<shell::HelpWindow*>(w) && w->isVisible()) return w;
        return static_cast<QWidget*>(nullptr);
    }());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    help->close();
}

TEST(StartActions, PrintFromCommandLinePrintsAndEnds) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "would print on the real default printer";
    // This test has no fixture, so it makes its own prompts and folder.
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString file = dir.filePath("p.tnc");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(std::string(kHeaderLine).c_str());
        f.write(Block({.x = "+0001"}).c_str());
    }
    const QString pdf = dir.filePath("p.pdf");
    {
        // The application and its integration live in one scope, so both are destroyed before the
        // PDF is read.
        CVektrumApp app(prompts);
        shell::Integration integration(app);
        prompts.askPrinter = [&](QPrinter& p, QWidget*) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        };
        // InitInstance returns false when the program is to end rather than keep running.
        EXPECT_FALSE(app.InitInstance({QStringLiteral("-p"), file})) << "the program ends after printing";
        EXPECT_EQ(integration.ExitCode(), 0);
        // The printed document is marked unmodified before the application is destroyed.
        app.MainFrame()->Documents()->Frames().front()->GetDocument()->SetModifiedFlag(false);
    }
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("+0001")));
    {
        CVektrumApp app(prompts);
        shell::Integration integration(app);
        // An unknown printer name makes the start end with exit code 1 and a single error; the
        // errors start empty here because the first scope added none.
        EXPECT_FALSE(
            app.InitInstance({QStringLiteral("-pt"), file, QStringLiteral("no such printer"), "d", "p"}));
        EXPECT_EQ(integration.ExitCode(), 1);
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0].text, QStringLiteral("Принтер 'no such printer' не найден."));
    }
}

TEST(StartActions, UnregisterRemovesTheUsersEntryAndReports) {
    ScriptedPrompts prompts;
    // The places are read from the environment, which for the tests points at their own folder.
    const shell::XdgPlaces places = shell::XdgPlaces::FromEnvironment();  // the tests' own folder
    // The program is registered first, so there is an entry to remove; the cache refresh is
    // skipped.
    ASSERT_TRUE(shell::RegisterForUser(places, "/usr/bin/vektrum", shell::CacheRefresh::Skip).ok);
    const QString entry = places.dataHome + "/applications/vektrum.desktop";
    ASSERT_TRUE(QFile::exists(entry));
    {
        CVektrumApp app(prompts);
        shell::Integration integration(app);
        // The option ends the start with exit code 0, removes the entry, and reports through a
        // single information prompt with no error.
        EXPECT_FALSE(app.InitInstance({QStringLiteral("/Unregister")}));
        EXPECT_EQ(integration.ExitCode(), 0);
    }
    EXPECT_FALSE(QFile::exists(entry));
    ASSERT_EQ(prompts.informs.size(), 1u);
    EXPECT_EQ(prompts.informs[0].text, QStringLiteral("Регистрация программы для пользователя удалена."));
    EXPECT_TRUE(prompts.errors.empty());
}

}  // namespace
}  // namespace vektrum::test
