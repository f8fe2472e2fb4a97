/*
 * Writes and removes the user's desktop registration (desktop entry, MIME package and icon) under
 * the XDG data home, filling each file from the bundled resources. RegisterForUser does nothing
 * when the program is installed for the system. Otherwise it writes only the files that are
 * missing and records each path as changed or failed. UnregisterForUser deletes the same three
 * paths. Either of them starts the desktop's cache tools only after something changed.
 * UnregisterReport turns a result into the message text.
 */
#include "gui/shell/shell_registration_qt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#include "gui/shell/resources_qt.h"

namespace vektrum::shell {

namespace {

const QString kIconRelative = QStringLiteral("icons/hicolor/scalable/apps/vektrum.svg");

QString DesktopPath(const QString& dataHome) {
    return dataHome + QStringLiteral("/applications/") + kDesktopFileName;
}
QString MimePath(const QString& dataHome) {
    return dataHome + QStringLiteral("/mime/packages/") + kMimeFileName;
}
QString IconPath(const QString& dataHome) { return dataHome + u'/' + kIconRelative; }

// An unreadable resource yields an empty array, which RegisterForUser counts as a failed file.
QByteArray Resource(const QString& name) {
    InitResources();
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program's path as one quoted argument of an Exec key: inside the quotes ", `, $ and \ get
// a backslash; then, as for every string value, each backslash is doubled; % becomes %%.
QString ExecArgument(const QString& path) {
    // Escaping comes before doubling, so the escape backslashes are doubled too: /opt/a$b% becomes
    // /opt/a\$b%, then /opt/a\\$b%, then "/opt/a\\$b%%".
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

// QSaveFile writes to a temporary file and renames it into place on commit, so a failed write
// leaves no partial file at the path.
bool WriteFile(const QString& path, const QByteArray& data) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(data);
    return f.commit();
}

// A tool not found on PATH is skipped. The process is detached and its outcome is neither awaited
// nor checked.
void RunQuietly(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (!exe.isEmpty()) QProcess::startDetached(exe, args);
}

void RefreshCaches(const QString& dataHome) {
    RunQuietly(QStringLiteral("update-mime-database"), {dataHome + QStringLiteral("/mime")});
    RunQuietly(QStringLiteral("update-desktop-database"), {dataHome + QStringLiteral("/applications")});
}

}  // namespace

XdgPlaces XdgPlaces::FromEnvironment() {
    XdgPlaces p;
    p.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative $XDG_DATA_HOME is ignored, like an unset one.
    if (p.dataHome.isEmpty() || QDir::isRelativePath(p.dataHome)) {
        p.dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    // Empty and relative entries are dropped. The defaults apply only when no absolute entry
    // remains.
    for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(d)) p.systemDirs << d;
    }
    if (p.systemDirs.isEmpty())
        p.systemDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return p;
}

QByteArray UserDesktopEntry(const QString& exePath) {
    const QString exec = ExecArgument(exePath);
    QStringList out;
    // A template line such as "Exec=vektrum %F" keeps its tail: with /opt/v/vektrum it becomes
    // Exec="/opt/v/vektrum" %F. A missing template joins to an empty array.
    for (const QString& line :
         QString::fromUtf8(Resource(QStringLiteral(":/vektrum.desktop"))).split(u'\n')) {
        if (line.startsWith(QLatin1String("TryExec="))) continue;  // the Exec path is absolute
        if (line.startsWith(QLatin1String("Exec=vektrum"))) {
            out << QStringLiteral("Exec=") + exec + line.mid(int(qstrlen("Exec=vektrum")));
        } else {
            out << line;
        }
    }
    return out.join(u'\n').toUtf8();
}

// Either check is enough. For example, /usr/local/bin/vektrum counts as installed when
// /usr/local/share/applications/vektrum.desktop exists.
bool InstalledForSystem(const XdgPlaces& places, const QString& exePath) {
    for (const QString& dir : places.systemDirs) {
        if (QFileInfo::exists(DesktopPath(dir))) return true;
    }
    if (exePath.isEmpty()) return false;
    const QDir bin = QFileInfo(exePath).absoluteDir();
    return bin.dirName() == QLatin1String("bin") &&
           QFileInfo::exists(DesktopPath(QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share")))));
}

RegistrationResult RegisterForUser(const XdgPlaces& places, const QString& exePath, CacheRefresh refresh) {
    RegistrationResult r;
    // Both early returns give ok with nothing changed.
    if (InstalledForSystem(places, exePath) || places.dataHome.isEmpty()) return r;
    // A control character such as a newline in the path would split the entry's lines. A path that
    // fails this check leaves the desktop data empty, so that file is reported as failed.
    const bool pathIsSafe =
        !exePath.isEmpty() && QDir::isAbsolutePath(exePath) &&
        std::none_of(exePath.begin(), exePath.end(), [](QChar c) { return c.unicode() < 0x20; });
    struct Item {
        QString path;
        QByteArray data;
    };
    const Item items[] = {
        {DesktopPath(places.dataHome), pathIsSafe ? UserDesktopEntry(exePath) : QByteArray()},
        {MimePath(places.dataHome), Resource(QStringLiteral(":/vektrum-mime.xml"))},
        {IconPath(places.dataHome), Resource(QStringLiteral(":/icons/vektrum.svg"))},
    };
    for (const Item& item : items) {
        // Existing files are left as they are, so a later start rewrites nothing.
        if (QFileInfo::exists(item.path)) continue;
        if (!item.data.isEmpty() && WriteFile(item.path, item.data)) {
            r.changed << item.path;
        } else {
            r.failed << item.path;
            r.ok = false;
        }
    }
    // The caches are refreshed only when at least one file was written.
    if (!r.changed.isEmpty() && refresh == CacheRefresh::Run) RefreshCaches(places.dataHome);
    return r;
}

RegistrationResult UnregisterForUser(const XdgPlaces& places, CacheRefresh refresh) {
    RegistrationResult r;
    if (places.dataHome.isEmpty()) return r;
    for (const QString& path :
         {DesktopPath(places.dataHome), MimePath(places.dataHome), IconPath(places.dataHome)}) {
        // exists() is false for a dangling symlink, so isSymLink() makes sure such a link is
        // removed as well.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) continue;
        if (QFile::remove(path)) {
            r.changed << path;
        } else {
            r.failed << path;
            r.ok = false;
        }
    }
    if (!r.changed.isEmpty() && refresh == CacheRefresh::Run) RefreshCaches(places.dataHome);
    return r;
}

// A failure lists the failed paths. No changes means there was nothing to remove. The system note
// checks only the system folders, because no program path is passed.
QString UnregisterReport(const RegistrationResult& result, const XdgPlaces& places) {
    QString text;
    if (!result.ok) {
        text = QStringLiteral("Не все записи регистрации программы удалось удалить:\n") +
               result.failed.join(u'\n');
    } else if (result.changed.isEmpty()) {
        text = QStringLiteral("Регистрация программы для пользователя не найдена: удалять нечего.");
    } else {
        text = QStringLiteral("Регистрация программы для пользователя удалена.");
    }
    if (InstalledForSystem(places)) {
        text += QStringLiteral("\nРегистрация для всех пользователей удаляется вместе с программой.");
    }
    return text;
}

}  // namespace vektrum::shell
