// CMainFrame: the main window. Menu bar (menu 128, or 129 while a document window is
// active), toolbar 128, status bar, the editing panel's dock and the multiple-document area.
// Commands arrive by number (ActionTable) and go to a handler table; other parts of the
// program (import, printing, help) add their handlers with SetCommandHandler.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace vektrum::inline gui::inline document {
class CEnterDlg;
}  // namespace vektrum::gui::document
namespace vektrum::inline gui::inline widgets {
class Prompts;
}  // namespace vektrum::gui::widgets

namespace vektrum::inline gui::inline shell {

class ActionTable;
class CChildFrame;
class DocumentArea;
class PanelDock;
class ProgramPanels;
class SearchCommands;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // `prompts` asks every question of the window and its documents.
    explicit CMainFrame(Prompts& prompts, QWidget* parent = nullptr);
    ~CMainFrame() override;

    DocumentArea* Documents() const { return docs_; }
    CEnterDlg* Panel() const;
    PanelDock* Dock() const { return dock_; }
    // The toolpath, check and facts panels.
    ProgramPanels* Panels() const { return panels_; }
    ActionTable* Actions() const { return actions_; }
    Prompts& UserPrompts() const { return prompts_; }
    QToolBar* ToolBar() const { return toolbar_; }
    SearchCommands* Search() const { return search_; }
    // The status bar's caret position: "Кадр 12, столбец 5" on the text page.
    QLabel* CaretPosition() const { return caretPos_; }
    // The active document window, nullptr when none is open.
    CChildFrame* ActiveFrame() const;

    // Runs command `id` as the menu, toolbar or accelerator would.
    void OnCommand(int id);
    // Routes command `id` to `handler` (replacing an earlier one) and enables its items.
    void SetCommandHandler(int id, std::function<void()> handler);
    bool HasCommandHandler(int id) const { return handlers_.count(id) != 0; }
    // Enables the commands as their rows say, for the active window as it is now; called again
    // by whoever changes what a row depends on (the DNC code's completeness).
    void UpdateCommandStates();
    // The bars have no context menu: the editing panel is shown and hidden only by command
    // 130, which stores "Enter", and the toolbar only by 59392.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override;
    // The message pane tells when the context help mode is on (Shift+F1, the help button).
    bool event(QEvent* e) override;

private:
    void InstallHandlers();
    void OnActiveFrameChanged(CChildFrame* frame);
    // Sets the check marks of 130 and 131 in the current menu from "Enter" and "Dnc".
    void UpdateFrameMenu();
    void UpdateTitle();
    void UpdateCaretPosition();
    void FillRecentFiles(QMenu* file, int menuId);
    void FillWindowList(QMenu* window);
    void OnViewPanel();
    void OnViewDnc();
    void OnOpen();
    void OnAbout();

    Prompts& prompts_;
    ActionTable* actions_;
    QMdiArea* mdi_;
    PanelDock* dock_;
    DocumentArea* docs_;
    QToolBar* toolbar_;
    SearchCommands* search_;
    QLabel* caretPos_;
    ProgramPanels* panels_ = nullptr;
    std::map<int, std::function<void()>> handlers_;
    bool titleQueued_ = false;
};

inline const QString kMainTitle = QStringLiteral("Текст-ДЛК-9 конвертер");

}  // namespace vektrum::gui::shell
