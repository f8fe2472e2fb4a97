#include "gui/shell/dialog_prompts.h"

#include <QFileDialog>
#include <QFileInfo>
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

namespace vektrum::inline gui::inline shell {
namespace {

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

}  // namespace

QString MessageText(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

void FitMessageBoxText(QMessageBox& box) {
    const QFontMetrics fm(box.font());
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    // Room for the icon and the margins beside the text; the box never grows past 900 pixels.
    const int width = std::min(widest + 120, 900);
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
    static const QStringList kFilters = {QStringLiteral("Файл в коде ДЛК-9 (*.nc)"),
                                         QStringLiteral("Текстовый файл (*.tnc)")};
    static const QString kExtensions[] = {QStringLiteral(".nc"), QStringLiteral(".tnc")};
    QFileDialog dlg(owner, title);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(kFilters);
    dlg.selectNameFilter(kFilters[0]);  // always the code file first
    dlg.setDefaultSuffix(QString());
    if (!proposedName.isEmpty()) dlg.selectFile(proposedName.left(260));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    SaveTarget t;
    const bool text = kFilters.indexOf(dlg.selectedNameFilter()) == 1;
    t.type = text ? FileType::Text : FileType::Code;
    t.path = dlg.selectedFiles().first();
    if (QFileInfo(t.path).fileName().indexOf(QLatin1Char('.')) < 0) t.path += kExtensions[text ? 1 : 0];
    return t;
}

QString QtPrompts::AskOpenFile(QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Open"), QString(),
                                        QStringLiteral("All Files (*)"), nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString QtPrompts::AskSaveDncFile(QWidget* owner) {
    return QFileDialog::getSaveFileName(owner, QStringLiteral("Сохранить код DNC"), QString(),
                                        QStringLiteral("Код DNC (*.bin);;Все файлы (*)"), nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

int QtPrompts::AskAxisDialog(QWidget* owner, int dialogId) {
    if (dialogId == cmd::kRemoveAxisDialog) {
        CRemoveAxisDlg dlg(owner);
        return dlg.exec();
    }
    CAddAxisDlg dlg(owner);
    return dlg.exec();
}

std::optional<SignFlags> QtPrompts::AskSigns(QWidget* owner) {
    CSignDlg dlg(owner);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Flags();
}

bool QtPrompts::AskPrinter(QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace vektrum::gui::shell
