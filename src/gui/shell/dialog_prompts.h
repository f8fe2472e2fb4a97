// The program's own prompts: message boxes, file dialogs, the axis and sign dialogs and the
// print dialog.
#pragma once

#include "gui/widgets/prompts.h"

class QMessageBox;

namespace vektrum::inline gui::inline shell {

class QtPrompts final : public Prompts {
public:
    void ShowError(QWidget* owner, const QString& caption, const QString& text) override;
    void Inform(QWidget* owner, const QString& caption, const QString& text) override;
    Answer AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) override;
    Answer AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    Answer AskYesNoError(QWidget* owner, const QString& caption, const QString& text) override;
    std::optional<SaveTarget> AskSaveFile(QWidget* owner, const QString& title,
                                          const QString& proposedName) override;
    QString AskOpenFile(QWidget* owner) override;
    QString AskImportFile(QWidget* owner, const QString& title, const QString& filter) override;
    QString AskSaveDncFile(QWidget* owner) override;
    int AskAxisDialog(QWidget* owner, int dialogId) override;
    std::optional<SignFlags> AskSigns(QWidget* owner) override;
    bool AskPrinter(QPrinter& printer, QWidget* owner) override;
};

// The text of a message box as the program's messages are written ("\r\n" between lines),
// with lines ending in a plain line feed.
QString MessageText(const QString& text);
// Widens `box` so that each line of its text stays on one line of the screen (up to a limit):
// the program's messages break their lines where they mean to.
void FitMessageBoxText(QMessageBox& box);

}  // namespace vektrum::gui::shell
