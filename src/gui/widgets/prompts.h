// Every message box, question and file prompt of the program goes through Prompts: the real
// dialogs in the program, scripted answers in tests (SetPrompts).
#pragma once

#include <QString>
#include <optional>

#include "core/document/sign_change.h"

class QMessageBox;
class QWidget;

namespace vektrum {

enum class Answer { Ok, Yes, No, Cancel };

struct SaveTarget {
    QString path;
    int fileType = 1;  // 1 code file, 2 text
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // Error box: error icon, OK button.
    virtual void ShowError(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Question with Yes, No and Cancel (Cancel also when the box is closed).
    virtual Answer AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Question with Yes and No.
    virtual Answer AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    // The save prompt with the two file types; proposedName is already stripped of ".nc"/".tnc".
    virtual std::optional<SaveTarget> AskSaveFile(QWidget* owner, const QString& title,
                                                  const QString& proposedName) = 0;
    // The open prompt; an empty string when cancelled.
    virtual QString AskOpenFile(QWidget* owner) = 0;
    // Dialog 106 or 107: the number of the button pressed, 0 when closed otherwise.
    virtual int AskAxisDialog(QWidget* owner, int dialogId) = 0;
    // The sign-change dialog; nullopt unless it ended with OK.
    virtual std::optional<SignFlags> AskSigns(QWidget* owner) = 0;
};

// The dialogs themselves.
class QtPrompts : public Prompts {
public:
    void ShowError(QWidget* owner, const QString& caption, const QString& text) override;
    Answer AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) override;
    Answer AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    std::optional<SaveTarget> AskSaveFile(QWidget* owner, const QString& title,
                                          const QString& proposedName) override;
    QString AskOpenFile(QWidget* owner) override;
    int AskAxisDialog(QWidget* owner, int dialogId) override;
    std::optional<SignFlags> AskSigns(QWidget* owner) override;
};

// The prompts in use: the real ones unless a test has put its own in place.
Prompts& GetPrompts();
// nullptr puts the real ones back. The object is not owned.
void SetPrompts(Prompts* prompts);

// The text of a message box as the program's messages are written ("\r\n" between lines),
// with lines ending in a plain line feed.
QString MessageText(const QString& text);
// Widens `box` so that each line of its text stays on one line of the screen (up to a limit):
// the program's messages break their lines where they mean to.
void FitMessageBoxText(QMessageBox& box);

inline const QString kErrorCaption = QStringLiteral("Ошибка");

}  // namespace vektrum
