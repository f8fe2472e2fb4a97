// The user's desktop registration: written where missing at start-up, removed by -Unregister.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "gui/shell/shell_registration_qt.h"

namespace vektrum::shell {
namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Both places are subfolders of the test's own temporary folder and do not exist yet, so
        // registration must create what it writes and nothing reaches the real desktop.
        places_.dataHome = dir_.filePath("home");
        places_.systemDirs = {dir_.filePath("sys")};
    }
    QString Desktop() const { return places_.dataHome + "/applications/vektrum.desktop"; }
    QString Mime() const { return places_.dataHome + "/mime/packages/vektrum-mime.xml"; }
    QString Icon() const { return places_.dataHome + "/icons/hicolor/scalable/apps/vektrum.svg"; }

    QTemporaryDir dir_;
    XdgPlaces places_;
};

TEST_F(Registration, StartUpWritesEntryMimeTypeAndIconOnceThenUnregisterRemovesThem) {
    // The first start on an empty data home writes all three files, and `changed` lists them in
    // the order entry, MIME package, icon.
    const RegistrationResult first = RegisterForUser(places_, "/opt/vektrum/bin/vektrum", CacheRefresh::Skip);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.changed, (QStringList{Desktop(), Mime(), Icon()}));

    const QString entry = QString::fromUtf8(Read(Desktop()));
    // Each wanted piece is looked for anywhere in the entry, so key order is not checked; a
    // leading newline makes a key match only at the start of a line.
    for (const char* want :
         {"[Desktop Entry]", "\nType=Application", "\nName=Vektrum", "\nIcon=vektrum",
          "\nMimeType=application/vnd.vektrum.document;", "\nExec=\"/opt/vektrum/bin/vektrum\" %f",
          "\n[Desktop Action Open]", "\n[Desktop Action Print]", "\nExec=\"/opt/vektrum/bin/vektrum\" -p %f",
          "\nActions=Open;Print;"}) {
        EXPECT_TRUE(entry.contains(QString::fromUtf8(want))) << want << "\n" << entry.toStdString();
    }
    // The entry must carry no TryExec key naming the program by its bare name.
    EXPECT_FALSE(entry.contains("TryExec=vektrum"));
    const QByteArray mime = Read(Mime());
    EXPECT_TRUE(mime.contains("type=\"application/vnd.vektrum.document\""));
    EXPECT_TRUE(mime.contains("<comment>new Document</comment>"));
    EXPECT_TRUE(mime.contains("<comment xml:lang=\"ru\">Программа ДЛК-9</comment>"));
    // The type is registered by name only; with no glob, opening a file depends on its type being
    // known some other way.
    EXPECT_FALSE(mime.contains("<glob")) << "no file extension is mapped to the type";
    EXPECT_TRUE(Read(Icon()).contains("<svg"));

    // A second start leaves everything, also an entry the user has changed, as it is.
    QFile edited(Desktop());
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("[Desktop Entry]\nName=Mine\n");
    edited.close();
    const RegistrationResult second = RegisterForUser(places_, "/elsewhere/vektrum", CacheRefresh::Skip);
    EXPECT_TRUE(second.ok);
    // An empty `changed` with `ok` true means the start found every file present and wrote none.
    EXPECT_TRUE(second.changed.isEmpty());
    EXPECT_EQ(Read(Desktop()), "[Desktop Entry]\nName=Mine\n");

    const RegistrationResult removed = UnregisterForUser(places_, CacheRefresh::Skip);
    EXPECT_TRUE(removed.ok);
    // Unregister reports each of the three removed files in `changed`.
    EXPECT_EQ(removed.changed.size(), 3);
    for (const QString& f : {Desktop(), Mime(), Icon()}) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_EQ(UnregisterReport(removed, places_),
              QStringLiteral("Регистрация программы для пользователя удалена."));

    // Unregistering again finds nothing, still succeeds, and the report says so instead of
    // claiming a removal.
    const RegistrationResult again = UnregisterForUser(places_, CacheRefresh::Skip);
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.changed.isEmpty());
    EXPECT_TRUE(UnregisterReport(again, places_).contains(QStringLiteral("удалять нечего")));
}

TEST_F(Registration, SystemWideInstallationNeedsNoUserEntry) {
    // An empty file named like the entry in the only system data folder is enough to count as a
    // system-wide installation.
    QDir().mkpath(places_.systemDirs[0] + "/applications");
    QFile sys(places_.systemDirs[0] + "/applications/vektrum.desktop");
    ASSERT_TRUE(sys.open(QIODevice::WriteOnly));
    sys.close();
    const RegistrationResult r = RegisterForUser(places_, "/usr/bin/vektrum", CacheRefresh::Skip);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.changed.isEmpty());
    EXPECT_FALSE(QFile::exists(Desktop()));
    // Unregister removes nothing here, and its report points to the installation for all users.
    EXPECT_TRUE(UnregisterReport(UnregisterForUser(places_, CacheRefresh::Skip), places_)
                    .contains(QStringLiteral("для всех пользователей")));
}

TEST_F(Registration, WhereTheProgramRunsDecidesWhetherTheUserGetsAnEntry) {
    struct Row {
        const char* name;
        const char* exe;          // below the scratch folder
        const char* systemEntry;  // a desktop entry of the program there, or null
        bool userEntry;           // whether start-up writes the user's entry
    };
    // Rows: an entry counts when it sits in a system data folder or under the share/applications
    // of the executable's own prefix (opt/v for opt/v/bin); one under another prefix (opt/y for
    // opt/x) does not.
    const Row rows[] = {
        {"build_tree", "build/src/gui/shell/vektrum", nullptr, true},
        {"installed_prefix_outside_data_dirs", "opt/v/bin/vektrum",
         "opt/v/share/applications/vektrum.desktop", false},
        {"bin_folder_without_entry", "opt/w/bin/vektrum", nullptr, true},
        {"entry_of_another_prefix", "opt/x/bin/vektrum", "opt/y/share/applications/vektrum.desktop", true},
        {"build_tree_beside_installed_package", "build/src/gui/shell/vektrum",
         "sys/applications/vektrum.desktop", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets its own root, so files from an earlier row cannot change the outcome of a
        // later one.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        XdgPlaces places;
        places.dataHome = root.filePath("home");
        places.systemDirs = {root.filePath("sys")};
        if (r.systemEntry) {
            const QString entry = root.filePath(r.systemEntry);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
            QFile f(entry);
            // Opening for writing creates the empty entry file; it is closed when `f` leaves the
            // scope.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString exe = root.filePath(r.exe);
        // InstalledForSystem is true exactly in the rows where start-up must leave the user's data
        // home alone.
        EXPECT_EQ(InstalledForSystem(places, exe), !r.userEntry);
        const RegistrationResult result = RegisterForUser(places, exe, CacheRefresh::Skip);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(QFile::exists(places.dataHome + "/applications/vektrum.desktop"), r.userEntry);
        // With a system entry, not even the data home folder is created.
        EXPECT_EQ(QDir(places.dataHome).exists(), r.userEntry)
            << "an installed program writes nothing at all";
    }
}

TEST_F(Registration, ProgramPathIsQuotedForTheExecKey) {
    struct Row {
        const char* name;
        QString path;
        QString exec;  // the Exec line of the main entry
    };
    // The expected lines are C++ literals: in the file, ", $ and ` each get two backslashes, a
    // backslash becomes four, and % is doubled, e.g. Exec="/o/100%%/vektrum" %f.
    const Row rows[] = {
        {"plain", "/usr/bin/vektrum", "Exec=\"/usr/bin/vektrum\" %f"},
        {"blank", "/opt/my apps/vektrum", "Exec=\"/opt/my apps/vektrum\" %f"},
        {"quote_dollar_backtick", "/o/a\"b$c`d/vektrum", "Exec=\"/o/a\\\\\"b\\\\$c\\\\`d/vektrum\" %f"},
        {"backslash", "/o/a\\b/vektrum", "Exec=\"/o/a\\\\\\\\b/vektrum\" %f"},
        {"percent", "/o/100%/vektrum", "Exec=\"/o/100%%/vektrum\" %f"},
        {"cyrillic", "/opt/Программы/vektrum", "Exec=\"/opt/Программы/vektrum\" %f"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // UserDesktopEntry yields the entry text without writing it, and the Exec line must match
        // one whole line exactly.
        const QStringList lines = QString::fromUtf8(UserDesktopEntry(r.path)).split('\n');
        ASSERT_GE(lines.indexOf(r.exec), 0) << lines.join('\n').toStdString();
    }
    // A path that cannot stand in a desktop entry (a line break) gets no entry.
    const RegistrationResult bad = RegisterForUser(places_, "/o/a\nb/vektrum", CacheRefresh::Skip);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.failed, QStringList{Desktop()});
    EXPECT_FALSE(QFile::exists(Desktop()));
}

TEST_F(Registration, MimeTypeIsAcceptedByTheMimeDatabase) {
    const QString tool = QStandardPaths::findExecutable("update-mime-database");
    // The check depends on the system tool, so without it the test is skipped, not failed.
    if (tool.isEmpty()) GTEST_SKIP() << "update-mime-database is not installed";
    ASSERT_TRUE(RegisterForUser(places_, "/usr/bin/vektrum", CacheRefresh::Skip).ok);
    QProcess p;
    p.start(tool, {places_.dataHome + "/mime"});
    // Up to 60 seconds are allowed for the tool to build its files from the written package.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The tool's generated `types` list shows that the package parsed, and `globs2` names no
    // extension for the program.
    EXPECT_TRUE(Read(places_.dataHome + "/mime/types").contains("application/vnd.vektrum.document"));
    EXPECT_FALSE(Read(places_.dataHome + "/mime/globs2").contains("vektrum")) << "no extension is mapped";
}

}  // namespace
}  // namespace vektrum::shell
