/*
 * Reads and writes the program's settings in a per-user INI store: one-byte toggles, raw byte
 * values, the recent-file list and the G-code import fields. Each writer syncs at once. The recent
 * list lives under the numbered keys File1 to File<kRecentCount>, most recent first, and empty
 * entries are skipped on reading. AbbreviatePath shortens a path for display by replacing middle
 * folders with "...".
 */
#include "gui/shell/app_settings.h"

#include <QDir>
#include <QSettings>

#include "gui/iso/gcode_import_dlg.h"

namespace vektrum::inline gui::inline shell::settings {
namespace {

// Each call opens a fresh QSettings on the same INI file. That is why every writer calls sync()
// before its object goes away.
QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kOrganisation),
                     QString::fromLatin1(kApplication));
}

// Keys count from 1, so index 0 is "Recent File List/File1".
QString RecentKey(int i) { return QStringLiteral("Recent File List/File%1").arg(i + 1); }

// The G-code import's fields and their keys, in one place for reading and writing.
template <typename Texts, typename F>
void ForGcodeFields(Texts& t, F&& f) {
    // The lambda receives a const or non-const field depending on Texts, so one key list serves
    // both reading and writing.
    f(QStringLiteral("GcodeImport/UnitsPerMm"), t.unitsPerMm);
    f(QStringLiteral("GcodeImport/RapidFeed"), t.rapidFeed);
    f(QStringLiteral("GcodeImport/ChordTol"), t.chordTol);
    f(QStringLiteral("GcodeImport/MaxFrequency"), t.maxFrequency);
    f(QStringLiteral("GcodeImport/BrakeTime"), t.brakeTime);
    f(QStringLiteral("GcodeImport/MaxJump"), t.maxJump);
}

}  // namespace

bool ReadToggle(const char* name) {
    QSettings s = Store();
    const QVariant v = s.value(QString::fromLatin1(name));
    // A missing, unreadable or wrongly typed value reads as on. Only a one-byte array is honoured,
    // and any non-zero byte means on.
    if (s.status() != QSettings::NoError || !v.isValid()) return true;
    if (v.typeId() != QMetaType::QByteArray) return true;
    const QByteArray b = v.toByteArray();
    if (b.size() != 1) return true;
    return b[0] != 0;
}

void WriteToggle(const char* name, bool on) {
    QSettings s = Store();
    // The toggle is stored as a single byte so that ReadToggle accepts it back.
    s.setValue(QString::fromLatin1(name), QByteArray(1, on ? 1 : 0));
    s.sync();
}

QByteArray ReadBytes(const char* name) { return Store().value(QString::fromLatin1(name)).toByteArray(); }

void WriteBytes(const char* name, const QByteArray& bytes) {
    QSettings s = Store();
    s.setValue(QString::fromLatin1(name), bytes);
    s.sync();
}

QStringList ReadRecentFiles() {
    QSettings s = Store();
    QStringList list;
    for (int i = 0; i < kRecentCount; ++i) {
        const QString p = s.value(RecentKey(i)).toString();
        if (!p.isEmpty()) list << p;
    }
    return list;
}

void WriteRecentFiles(const QStringList& paths) {
    QSettings s = Store();
    for (int i = 0; i < kRecentCount; ++i) {
        // Keys beyond the list's length are removed, so a shorter list leaves no stale File
        // entries behind.
        if (i < paths.size())
            s.setValue(RecentKey(i), paths[i]);
        else
            s.remove(RecentKey(i));
    }
    s.sync();
}

void AddRecentFile(const QString& path) {
    QStringList list = ReadRecentFiles();
    // The path is made absolute and cleaned first, so two spellings of one file collapse into a
    // single entry that moves to the front.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    list.removeAll(clean);
    list.prepend(clean);
    while (list.size() > kRecentCount) list.removeLast();
    WriteRecentFiles(list);
}

void RemoveRecentFile(const QString& path) {
    QStringList list = ReadRecentFiles();
    // The path is compared exactly as given, without cleaning, and the store is rewritten only
    // when something was removed.
    if (list.removeAll(path) > 0) WriteRecentFiles(list);
}

GcodeImportTexts ReadGcodeImport() {
    QSettings s = Store();
    GcodeImportTexts t;
    ForGcodeFields(t, [&s](const QString& key, QString& value) {
        const QVariant v = s.value(key);
        // A missing key leaves the field's default from GcodeImportTexts.
        if (v.isValid()) value = v.toString();
    });
    return t;
}

void WriteGcodeImport(const GcodeImportTexts& texts) {
    QSettings s = Store();
    ForGcodeFields(texts, [&s](const QString& key, const QString& value) { s.setValue(key, value); });
    s.sync();
}

QString AbbreviatePath(const QString& path, int maxLength) {
    if (path.size() <= maxLength) return path;
    const QString sep = QStringLiteral("/");
    const qsizetype lastSep = path.lastIndexOf(sep);
    const QString name = lastSep < 0 ? path : path.mid(lastSep + 1);
    // When even ".../" plus the name is too long, the bare name is returned, and that name may
    // still exceed maxLength.
    if (name.size() + 4 > maxLength) return name;  // the name alone
    // Root part kept: everything up to and including the first separator after the start.
    const qsizetype rootEnd = path.indexOf(sep, 1);
    // With no separator after the first character, root is empty and rest is the whole path,
    // because rootEnd + 1 is 0.
    const QString root = rootEnd < 0 ? QString() : path.left(rootEnd + 1);
    // Drop folders after the root until root + ".../" + rest fits.
    QString rest = path.mid(rootEnd + 1);
    // Take "/home/user/projects/cnc/part.iso" with maxLength 25. The root is "/home/", and "user/"
    // then "projects/" are dropped until 6 + 4 + 12 = 22 fits, giving "/home/.../cnc/part.iso".
    while (root.size() + 4 + rest.size() > maxLength) {
        const qsizetype next = rest.indexOf(sep);
        if (next < 0) break;
        rest = rest.mid(next + 1);
    }
    const QString shortened = root + QStringLiteral(".../") + rest;
    // If the result still does not fit after every folder is dropped, the root is given up as
    // well.
    return shortened.size() <= maxLength ? shortened : QStringLiteral(".../") + name;
}

}  // namespace vektrum::gui::shell::settings
