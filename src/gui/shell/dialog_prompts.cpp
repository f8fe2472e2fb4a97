/*
 * Implements the program's prompts with Qt message boxes and dialogs, each run modally through
 * exec(). Message texts go through MessageText and, except in Inform, FitMessageBoxText before the
 * box shows, and every box shows its text as plain text. The save dialog is a QFileDialog subclass
 * that keeps its default suffix in step with the selected file type, so the chosen type decides
 * both the extension and the FileType returned. The axis, sign and print dialogs are only run and
 * their results handed back.
 */
#include "gui/shell/dialog_prompts.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpacerItem>
#include <algorithm>

#include "gui/document/sign_dlg.h"
#include "gui/listings/axis_dlg.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline shell {
namespace {

// Maps the button that closed a box to an Answer; any other value counts as Cancel.
Answer FromButton(int b) {
    switch (b) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Ok:
            return Answer::Ok;
        default:
            return Answer::Cancel;
    }
}

// The save dialog: the selected type's extension is the default suffix when the name is
// accepted, before the dialog checks whether the file exists.
class SaveDialog : public QFileDialog {
public:
    // `filters` and `suffixes` are matched by index and must not be empty: the first filter is
    // selected at start, and its suffix becomes the default at once.
    SaveDialog(QWidget* owner, const QString& title, QStringList filters, QStringList suffixes)
        : QFileDialog(owner, title), filters_(std::move(filters)), suffixes_(std::move(suffixes)) {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setNameFilters(filters_);
        selectNameFilter(filters_.front());
        // Each change of type sets that type's extension, so a name typed as "prog" with the
        // second type chosen is saved as prog.tnc.
        connect(this, &QFileDialog::filterSelected, this, [this] { FollowType(); });
        FollowType();
    }
    // Index of the selected filter; a filter not in the list gives -1, which is raised to 0, the
    // first type.
    int Type() const { return std::max<int>(0, static_cast<int>(filters_.indexOf(selectedNameFilter()))); }
    // The suffix is set once more right before the base accept, so the name it checks always
    // carries the selected type's extension.
    void accept() override {
        FollowType();
        QFileDialog::accept();
    }

private:
    void FollowType() { setDefaultSuffix(suffixes_[Type()]); }
    QStringList filters_, suffixes_;
};

}  // namespace

QString MessageText(const QString& text) {
    QString t = text;
    // Only "\r\n" pairs become "\n"; a lone "\r" stays as it is.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

void FitMessageBoxText(QMessageBox& box) {
    const QFontMetrics fm(box.font());
    // Width in pixels of the longest line in the box's own font; the text is split at "\n", so it
    // must already have gone through MessageText.
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // A box whose layout is not a grid keeps its own width.
    if (!grid) return;
    // Room for the icon and the margins beside the text; the box never grows past 900 pixels.
    const int width = std::min(widest + 120, 900);
    // An empty spacer in a new row spanning every column sets the box's minimum width without
    // adding height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(),
                  0, 1, grid->columnCount());
}

void QtPrompts::ShowError(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, MessageText(text), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);  // names and paths come from outside
    FitMessageBoxText(box);
    box.exec();
}

void QtPrompts::Inform(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);  // names and paths come from outside
    box.exec();
}

Answer QtPrompts::AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, MessageText(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    box.setTextFormat(Qt::PlainText);  // names and paths come from outside
    FitMessageBoxText(box);
    // Enter gives Yes and Escape gives Cancel.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    return FromButton(box.exec());
}

Answer QtPrompts::AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, MessageText(text), QMessageBox::Yes | QMessageBox::No,
                    owner);
    box.setTextFormat(Qt::PlainText);  // names and paths come from outside
    FitMessageBoxText(box);
    const int b = box.exec();
    // Every result other than Yes, closing the box included, is taken as No.
    return b == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer QtPrompts::AskYesNoError(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, MessageText(text), QMessageBox::Yes | QMessageBox::No,
                    owner);
    box.setTextFormat(Qt::PlainText);  // names and paths come from outside
    FitMessageBoxText(box);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<SaveTarget> QtPrompts::AskSaveFile(QWidget* owner, const QString& title,
                                                 const QString& proposedName) {
    // The code file first; the extension of the chosen type is part of the name before the
    // dialog asks about replacing an existing file.
    SaveDialog dlg(owner, title,
                   {QStringLiteral("Файл в коде ДЛК-9 (*.nc)"), QStringLiteral("Текстовый файл (*.tnc)")},
                   {QStringLiteral("nc"), QStringLiteral("tnc")});
    // Only the first 260 characters of the proposed name are put in the dialog.
    if (!proposedName.isEmpty()) dlg.selectFile(proposedName.left(260));
    // Cancel, or an accepted dialog without a file, gives no target.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    SaveTarget t;
    // Index 1 is the *.tnc filter; every other index, 0 included, means a code file.
    t.type = dlg.Type() == 1 ? FileType::Text : FileType::Code;
    t.path = dlg.selectedFiles().first();
    return t;
}

QString QtPrompts::AskOpenFile(QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Открыть"), QString(),
                                        QStringLiteral("Программы ДЛК-9 (*.nc *.tnc);;Все файлы (*)"),
                                        nullptr, QFileDialog::DontUseNativeDialog);
}

QString QtPrompts::AskImportFile(QWidget* owner, const QString& title, const QString& filter) {
    // The caller's filter comes first and is therefore the one selected; the catch-all filter
    // follows it.
    return QFileDialog::getOpenFileName(owner, title, QString(), filter + QStringLiteral(";;Все файлы (*)"),
                                        nullptr, QFileDialog::DontUseNativeDialog);
}

QString QtPrompts::AskSaveDncFile(QWidget* owner) {
    return QFileDialog::getSaveFileName(owner, QStringLiteral("Сохранить код DNC"), QString(),
                                        QStringLiteral("Код DNC (*.bin);;Все файлы (*)"), nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

int QtPrompts::AskAxisDialog(QWidget* owner, int dialogId) {
    // Any id other than the remove-axis one shows the add-axis dialog; the dialog's exec result
    // goes back unchanged.
    if (dialogId == cmd::kRemoveAxisDialog) {
        CRemoveAxisDlg dlg(owner);
        return dlg.exec();
    }
    CAddAxisDlg dlg(owner);
    return dlg.exec();
}

std::optional<SignFlags> QtPrompts::AskSigns(QWidget* owner) {
    CSignDlg dlg(owner);
    // The flags are read only from an accepted dialog.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Flags();
}

bool QtPrompts::AskPrinter(QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    // The dialog puts the user's settings into `printer`; true only when it was accepted.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace vektrum::gui::shell
