// The program's help: the user manual (resources/help, bundled) in a help window of its own,
// the help texts of every command and control for the context-help mode (Shift+F1, the
// toolbar's help button) and the topic of the focused control for F1.
#pragma once

#include <QString>
#include <QWidget>

class QMainWindow;
class QTextBrowser;

namespace vektrum::inline gui::inline shell {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the manual at `anchor` (its start when empty).
    void ShowTopic(const QString& anchor = {});
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// The one help window of the program, made on first use; shown, raised and turned to `anchor`.
HelpWindow* ShowHelp(const QString& anchor = {});

// The context-help text of a command (menu item or toolbar button) or of a control of the
// editing panel, by its number; empty when there is none.
QString ContextHelpText(int id);
// The manual's anchor for a command or control number ("cmd-57600", "ctl-1021"), or a section.
QString HelpAnchor(int id);

// Gives every action (by its command number in QAction::data()), every panel control (by its
// number as object name), the toolbar, the status bar, the document area and the pages of the
// document windows their help text. Runs again each time the context-help mode is entered, so
// windows made later get theirs too.
void ApplyContextHelp(QWidget* root);

// Command 57669 (Shift+F1, the toolbar's help button): the help texts, then the context-help
// mode, in which a click on a control shows its text.
void EnterContextHelp(QMainWindow* frame);

// Command 57670 (F1): the manual at the topic of the focused control (the manual's start when
// nothing more precise is known).
void ShowHelpForFocus(QMainWindow* frame);

// Sets the help texts on `frame` now (call once the frame is built). The commands above do the
// rest.
void InstallContextHelp(QMainWindow* frame);

}  // namespace vektrum::gui::shell
