// Every message box, question and file prompt of the program goes through one Prompts object,
// handed to whoever needs it: the real dialogs in the program (QtPrompts), scripted answers in
// tests.
#pragma once

#include <QString>
#include <optional>

#include "core/document/sign_change.h"
#include "core/formats/open_file.h"

class QPrinter;
class QWidget;

namespace vektrum::inline gui::inline widgets {

enum class Answer { Ok, Yes, No, Cancel };

struct SaveTarget {
    QString path;
    FileType type = FileType::Code;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // Error box: error icon, OK button.
    virtual void ShowError(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Information box: information icon, OK button.
    virtual void Inform(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Question with Yes, No and Cancel (Cancel also when the box is closed).
    virtual Answer AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Question with Yes and No.
    virtual Answer AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Question with Yes and No that wears the error icon, Yes the default button (the ISO
    // import's question whether to go on above the maximum frequency).
    virtual Answer AskYesNoError(QWidget* owner, const QString& caption, const QString& text) = 0;
    // The save prompt with the two file types; proposedName is already stripped of ".nc"/".tnc".
    virtual std::optional<SaveTarget> AskSaveFile(QWidget* owner, const QString& title,
                                                  const QString& proposedName) = 0;
    // The open prompt of documents; an empty string when cancelled.
    virtual QString AskOpenFile(QWidget* owner) = 0;
    // The open prompt of an import: titled `title`, the import's own file types (`filter`, Qt's
    // "Name (*.a *.b)" form) offered before all files; an empty string when cancelled. By
    // default the plain open prompt.
    virtual QString AskImportFile(QWidget* owner, const QString& /*title*/, const QString& /*filter*/) {
        return AskOpenFile(owner);
    }
    // The save prompt for the DNC code's records; an empty string when cancelled.
    virtual QString AskSaveDncFile(QWidget* owner) = 0;
    // Dialog 106 or 107: the number of the button pressed, 0 when closed otherwise.
    virtual int AskAxisDialog(QWidget* owner, int dialogId) = 0;
    // The sign-change dialog; nullopt unless it ended with OK.
    virtual std::optional<SignFlags> AskSigns(QWidget* owner) = 0;
    // The print dialog, when no default printer is set up: sets up `printer`; false when the
    // user cancelled.
    virtual bool AskPrinter(QPrinter& printer, QWidget* owner) = 0;
};

inline const QString kErrorCaption = QStringLiteral("Ошибка");

}  // namespace vektrum::gui::widgets
