// One row per command of the main window: its menu text, status prompt, tool tip, context help,
// accelerators, button image and when it can be used. The action table makes every action from
// these rows and the main window enables them by them.
#pragma once

#include <QIcon>
#include <QKeyCombination>
#include <QString>
#include <span>
#include <vector>

namespace vektrum::inline gui::inline shell {

// When a command can be used (besides having a handler).
enum class CommandUse {
    Always,               // whenever it has a handler
    WithDocument,         // only while a document window is active
    WithSelection,        // only while the shown page of the active window has a selection
    WithUndo,             // only while the active document has a change to undo
    WithRedo,             // only while the active document has an undone change to redo
    WithCompleteDncCode,  // only while the active window's DNC code holds its whole program
    Never,                // never: the pages are read-only (cut, paste)
};

// The button image of a command: the icon theme's, or one of these when the theme has none.
enum class ButtonImage { None, New, Open, SaveAs, Cut, Copy, Paste, Undo, Redo, Print, About, ContextHelp };

struct CommandRow {
    int id;
    const char* menuText;               // with "&" mnemonic and "\t" key; nullptr: no menu item
    const char* prompt;                 // status bar prompt
    const char* toolTip;                // nullptr: none
    const char* helpText;               // context help (rich text)
    std::vector<QKeyCombination> keys;  // accelerators
    ButtonImage image = ButtonImage::None;
    CommandUse use = CommandUse::Always;
    bool checkable = false;
};

// Every command, in no particular order.
std::span<const CommandRow> Commands();
// The row of command `id` (a recent-file command 57616..57631 gives the row of 57616); nullptr
// when there is none.
const CommandRow* FindCommand(int id);

QString CommandPrompt(int id);
QString CommandToolTip(int id);
QString CommandHelpText(int id);
QIcon CommandIcon(int id);

}  // namespace vektrum::gui::shell
