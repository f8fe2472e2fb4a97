// Search and go-to in the document windows: Правка > "Найти..." (Ctrl+F) asks for a text and
// selects its next occurrence in the shown page, F3 and Shift+F3 go to the next and the
// previous one, Правка > "Перейти к кадру..." (Ctrl+G) puts the caret on a block of the text
// page. What is not found is told in the status bar.
#pragma once

#include <QDialog>
#include <QObject>
#include <functional>
#include <optional>

class QLineEdit;
class QStatusBar;

namespace vektrum::inline gui::inline shell {

class CChildFrame;

// The question of Найти: the text to look for.
class CFindDlg : public QDialog {
    Q_OBJECT
public:
    CFindDlg(QWidget* parent, const QString& last);
    QLineEdit* Edit() const { return edit_; }

private:
    QLineEdit* edit_;
};

// The question of Перейти к кадру: a block number.
class CGoToDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGoToDlg(QWidget* parent);
    QLineEdit* Edit() const { return edit_; }

private:
    QLineEdit* edit_;
};

class SearchCommands : public QObject {
    Q_OBJECT
public:
    // `active` answers the active document window (nullptr when none).
    SearchCommands(QWidget* window, QStatusBar* status, std::function<CChildFrame*()> active);

    void Find();                    // asks, then looks forward from the selection
    void FindAgain(bool backward);  // the last text again; asks when there is none yet
    void GoToBlock();

    // The text looked for last.
    const QString& Needle() const { return needle_; }
    // Looks for `needle` in the active window's shown page; false (and the status bar told)
    // when it is not there.
    bool FindText(const QString& needle, bool backward);
    // Puts the caret on block `number` of the text page; false when there is no such block.
    bool GoTo(std::size_t number);

private:
    QWidget* window_;
    QStatusBar* status_;
    std::function<CChildFrame*()> active_;
    QString needle_;
};

}  // namespace vektrum::gui::shell
