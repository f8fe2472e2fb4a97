// The document type "Vektrum.Document" in the desktop's form (freedesktop.org): a desktop entry
// with open and print actions, a MIME type for .tnc and .nc files, and the program's icon. The
// program writes them for the user at start-up where they are missing, and removes them again
// for "-Unregister".
#pragma once

#include <QString>
#include <QStringList>

namespace vektrum::shell {

// Where the desktop looks for entries: the user's data directory and the system's.
struct XdgPlaces {
    QString dataHome;        // $XDG_DATA_HOME, else ~/.local/share
    QStringList systemDirs;  // $XDG_DATA_DIRS, else /usr/local/share:/usr/share
    static XdgPlaces FromEnvironment();
};

inline constexpr char kDesktopFileName[] = "vektrum.desktop";
inline constexpr char kMimeFileName[] = "vektrum-mime.xml";
inline constexpr char kMimeType[] = "application/vnd.vektrum.document";

struct RegistrationResult {
    bool ok = true;
    QStringList changed;  // files written or removed
    QStringList failed;   // files that could not be written or removed
};

enum class CacheRefresh { Run, Skip };  // update-mime-database / update-desktop-database

// The user's desktop entry with `exePath` as the program to call.
QByteArray UserDesktopEntry(const QString& exePath);

// Whether the program is installed for the whole system: a desktop entry of it lies in one of
// the system's data folders, or `exePath` runs from an installation (PREFIX/bin/vektrum beside
// PREFIX/share/applications/vektrum.desktop, as the package or "cmake --install" lays it out).
bool InstalledForSystem(const XdgPlaces& places, const QString& exePath = {});

// Start-up: unless the program is installed for the whole system, writes the user's desktop
// entry, MIME type and icon where they are missing. An installed program leaves the user's home
// alone: its package puts it in the desktop menu, and removing the package takes it out again.
RegistrationResult RegisterForUser(const XdgPlaces& places, const QString& exePath,
                                   CacheRefresh refresh = CacheRefresh::Run);

// "-Unregister": removes the user's desktop entry, MIME type and icon.
RegistrationResult UnregisterForUser(const XdgPlaces& places, CacheRefresh refresh = CacheRefresh::Run);

// The text of the message box that reports the outcome of "-Unregister".
QString UnregisterReport(const RegistrationResult& result, const XdgPlaces& places);

}  // namespace vektrum::shell
