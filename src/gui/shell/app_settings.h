// The program's persisted values: the View toggles, the recent-file list, the main window's
// place and the fields of the G-code import.
// Every value is read at the moment of use; nothing is cached.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vektrum::inline gui::inline import_ui {
struct GcodeImportTexts;
}  // namespace vektrum::gui::import_ui

namespace vektrum::inline gui::inline shell {
}

namespace vektrum::inline gui::inline shell::settings {

inline constexpr char kOrganisation[] = "Brolvik";
inline constexpr char kApplication[] = "Vektrum";
inline constexpr char kDnc[] = "Dnc";                         // the "DNC" tab is shown
inline constexpr char kEnter[] = "Enter";                     // the editing panel is shown
inline constexpr char kToolpath[] = "Toolpath";               // the toolpath panel is shown
inline constexpr char kWindowGeometry[] = "Window/Geometry";  // the main window's size and place
inline constexpr char kWindowState[] = "Window/State";        // where its bars and the panels are
inline constexpr int kRecentCount = 8;
inline constexpr int kRecentShownLength = 30;

// A toggle: one stored byte; absent, unreadable or not one byte long means on (true).
bool ReadToggle(const char* name);
void WriteToggle(const char* name, bool on);

// A stored block of bytes (the window's geometry and state); empty when absent.
QByteArray ReadBytes(const char* name);
void WriteBytes(const char* name, const QByteArray& bytes);

// "Recent File List/File1..8", most recent first.
QStringList ReadRecentFiles();
void WriteRecentFiles(const QStringList& paths);
// Puts `path` first in the list (removing an earlier entry of it) and stores the list.
void AddRecentFile(const QString& path);
void RemoveRecentFile(const QString& path);

// The fields of the G-code import dialog, "GcodeImport/UnitsPerMm", "RapidFeed", "ChordTol",
// "MaxFrequency", "BrakeTime", "MaxJump" (text); an absent one has the dialog's default.
GcodeImportTexts ReadGcodeImport();
void WriteGcodeImport(const GcodeImportTexts& texts);

// A path shortened for the menu: at most `maxLength` characters, the file name kept whole,
// leading folders kept as far as they fit, the cut shown by "...".
QString AbbreviatePath(const QString& path, int maxLength = kRecentShownLength);

}  // namespace vektrum::gui::shell::settings
