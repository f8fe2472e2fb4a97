// The user manual and the context help: every command and panel control has a help text and a
// topic in the manual, the manual's links all lead somewhere, the help window shows it.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <set>

#include "gui/shell/help_window_qt.h"
#include "gui/shell/resources_qt.h"

namespace vektrum::shell {
namespace {

// If the bundled manual cannot be opened, the result is an empty string; the id set is then empty
// and the first help test stops at its "manual not bundled" check.
QString Manual() {
    InitResources();
    QFile f(QStringLiteral(":/help/index.html"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Collects the value of every id="..." attribute into a set, so an id that is repeated counts only
// once.
std::set<QString> Ids(const QString& html) {
    std::set<QString> ids;
    static const QRegularExpression re(QString::fromLatin1("\\bid=\"([^\"]+)\""));
    for (auto it = re.globalMatch(html); it.hasNext();) ids.insert(it.next().captured(1));
    return ids;
}

// Commands reachable from menus 128 and 129, the toolbar and the accelerators; the panel's
// controls.
const int kCommands[] = {57600, 57601, 132, 57602, 57604, 57608, 57616, 57665, 133,   57635, 57634, 57637,
                         59392, 59393, 130, 131,   57650, 57651, 57649, 57667, 57664, 57669, 57670};

// The help text, the anchor and the manual topic are checked for each listed command and for panel
// controls 1001 to 1024; the named sections must exist as ids too.
TEST(Help, EveryCommandAndPanelControlHasTextAndTopic) {
    const std::set<QString> ids = Ids(Manual());
    ASSERT_FALSE(ids.empty()) << "manual not bundled";
    std::vector<int> all(std::begin(kCommands), std::end(kCommands));
    // The panel's controls take the 24 consecutive ids from 1001 to 1024.
    for (int id = 1001; id <= 1024; ++id) all.push_back(id);
    for (int id : all) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ContextHelpText(id).isEmpty());
        const QString anchor = HelpAnchor(id);
        EXPECT_FALSE(anchor.isEmpty());
        // The anchor must name an id that the manual actually contains, not merely be non-empty.
        EXPECT_TRUE(ids.count(anchor)) << "no topic " << anchor.toStdString();
    }
    for (const char* section :
         {"panel", "page-text", "page-code", "page-dnc", "files", "iso", "iso-params", "print"}) {
        EXPECT_TRUE(ids.count(QString::fromLatin1(section))) << section;
    }
}

// Only in-page links of the form href="#..." are matched; each one has to name an existing id.
TEST(Help, ManualLinksAllLeadToTopicsAndNameTheImportParameters) {
    const QString html = Manual();
    const std::set<QString> ids = Ids(html);
    static const QRegularExpression link(QString::fromLatin1("href=\"#([^\"]+)\""));
    int links = 0;
    // The counter goes up in the loop header, so it counts every match, including the ones that
    // fail.
    for (auto it = link.globalMatch(html); it.hasNext(); ++links) {
        const QString target = it.next().captured(1);
        EXPECT_TRUE(ids.count(target)) << "broken link #" << target.toStdString();
    }
    // Requiring more than ten links keeps a manual that has lost its links from passing with
    // nothing checked.
    EXPECT_GT(links, 10);
    for (const char* text : {"0.17–8333", "0.1–4", "Импорт программы в коде ISO", "Файл в коде ДЛК-9",
                             "Текстовый файл", "Неверно введен первый параметр."}) {
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    }
}

TEST(Help, HelpWindowShowsTheManualAtATopic) {
    HelpWindow* w = ShowHelp(QStringLiteral("iso"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Справка по Vektrum"));
    EXPECT_TRUE(w->Browser()->toPlainText().contains(QStringLiteral("Импорт программы в коде ISO")));
    // Calling with no topic returns the window that already exists rather than opening a second
    // one.
    EXPECT_EQ(ShowHelp(), w) << "one help window";
    w->close();
}

// Builds a small window by hand and checks that installing context help gives texts to toolbar
// actions, a recent-file action, a control named by its id, tab pages, the status bar and the
// toolbar.
TEST(Help, ContextHelpReachesActionsPanelControlsBarsAndPages) {
    QMainWindow frame;
    auto* bar = frame.addToolBar(QStringLiteral("t"));
    QAction* print = bar->addAction(QStringLiteral("Печать"));
    print->setData(57608);
    QAction* recent = new QAction(QStringLiteral("2 a.tnc"), &frame);
    // This action carries 57617, yet it is expected to get the help text of 57616.
    recent->setData(57617);
    auto* central = new QWidget(&frame);
    auto* x = new QLineEdit(central);
    // Controls are matched to their help text by an object name that is the number of their id.
    x->setObjectName(QStringLiteral("1001"));
    auto* tabs = new QTabWidget(central);
    auto* text = new QWidget;
    auto* dnc = new QWidget;
    tabs->addTab(text, QStringLiteral("Текст"));
    tabs->addTab(dnc, QStringLiteral("DNC"));
    frame.setCentralWidget(central);
    auto* cap = new QLabel(QStringLiteral("CAP"));
    frame.statusBar()->addPermanentWidget(cap);

    InstallContextHelp(&frame);
    EXPECT_EQ(print->whatsThis(), ContextHelpText(57608));
    EXPECT_EQ(recent->whatsThis(), ContextHelpText(57616));
    EXPECT_EQ(x->whatsThis(), ContextHelpText(1001));
    EXPECT_TRUE(text->whatsThis().contains(QStringLiteral("Текст")));
    EXPECT_TRUE(dnc->whatsThis().contains(QStringLiteral("DNC")));
    EXPECT_FALSE(frame.statusBar()->whatsThis().isEmpty());
    EXPECT_FALSE(bar->whatsThis().isEmpty());
    // The tool button made for the action must carry the same text as the action itself.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(print));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->whatsThis(), ContextHelpText(57608));

    // A window made later gets its texts when the mode is entered.
    auto* later = new QLineEdit(central);
    // This control is added after the help was installed, so it has no text until the mode is
    // entered again.
    later->setObjectName(QStringLiteral("1021"));
    EnterContextHelp(&frame);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // Leaving the mode before the check keeps the application out of What's This mode for the
    // tests that follow.
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_EQ(later->whatsThis(), ContextHelpText(1021));
}

}  // namespace
}  // namespace vektrum::shell
