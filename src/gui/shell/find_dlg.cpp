/*
 * Two small question dialogs and the search commands that use them. SearchCommands asks `active`
 * for the current document window on every call, so it needs no notice when windows change, and it
 * remembers the last text looked for so F3 and Shift+F3 can reuse it. Searches run on the active
 * window's shown page, a go-to switches to the text page, and a failure stays in the status bar
 * for five seconds.
 */
#include "gui/shell/find_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/document/line_ops.h"
#include "gui/document/vektrum_doc.h"
#include "gui/document/vektrum_view.h"
#include "gui/shell/child_frame.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/cp1251_qt.h"

namespace vektrum::inline gui::inline shell {
namespace {

constexpr int kStatusTimeoutMs = 5000;

// Lays out a labelled line edit above an OK button, which is the default so Enter accepts, and a
// Cancel button; the dialog owns all of them.
QLineEdit* AddQuestion(QDialog* dlg, const QString& label, const QString& ok) {
    auto* edit = new QLineEdit(dlg);
    auto* form = new QFormLayout;
    form->addRow(label, edit);
    auto* buttons = new QDialogButtonBox(dlg);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(dlg);
    layout->addLayout(form);
    layout->addWidget(buttons);
    return edit;
}

}  // namespace

CFindDlg::CFindDlg(QWidget* parent, const QString& last) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Найти"));
    edit_ = AddQuestion(this, QStringLiteral("&Что:"), QStringLiteral("&Найти далее"));
    edit_->setText(last);
    // The last text comes preselected, so typing replaces it.
    edit_->selectAll();
}

CGoToDlg::CGoToDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Перейти к кадру"));
    edit_ = AddQuestion(this, QStringLiteral("&Номер кадра:"), QStringLiteral("Перейти"));
    // One to eight digits only, so the number always fits toULongLong; the edit can still be
    // empty, which GoToBlock checks.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,8}")), edit_));
}

SearchCommands::SearchCommands(QWidget* window, QStatusBar* status, std::function<CChildFrame*()> active)
    : QObject(window), window_(window), status_(status), active_(std::move(active)) {}

void SearchCommands::Find() {
    if (!active_()) return;
    CFindDlg dlg(window_, needle_);
    // Cancel or an empty text leaves the remembered text as it was.
    if (dlg.exec() != QDialog::Accepted || dlg.Edit()->text().isEmpty()) return;
    FindText(dlg.Edit()->text(), false);
}

void SearchCommands::FindAgain(bool backward) {
    if (!active_()) return;
    if (needle_.isEmpty()) return Find();
    FindText(needle_, backward);
}

bool SearchCommands::FindText(const QString& needle, bool backward) {
    // Stored before the page is looked up, so the text is remembered for F3 even when there is no
    // page to search.
    needle_ = needle;
    CChildFrame* f = active_();
    LineViewWidget* page = f ? f->ActivePage() : nullptr;
    if (!page) return false;
    // The page is searched with the text converted to Windows-1251 bytes.
    if (page->FindText(EncodeCp1251(needle), backward)) {
        page->setFocus(Qt::OtherFocusReason);
        return true;
    }
    status_->showMessage(QStringLiteral("Текст «%1» не найден").arg(needle), kStatusTimeoutMs);
    return false;
}

void SearchCommands::GoToBlock() {
    if (!active_()) return;
    CGoToDlg dlg(window_);
    if (dlg.exec() != QDialog::Accepted || dlg.Edit()->text().isEmpty()) return;
    GoTo(dlg.Edit()->text().toULongLong());
}

bool SearchCommands::GoTo(std::size_t number) {
    CChildFrame* f = active_();
    if (!f) return false;
    const std::optional<std::size_t> at = BlockLineStart(f->GetDocument()->Text(), number);
    if (!at) {
        status_->showMessage(QStringLiteral("Кадра %1 нет в программе").arg(number), kStatusTimeoutMs);
        return false;
    }
    // The text page is shown first, so the caret is set and scrolled into view on a visible view
    // before it takes the focus.
    f->SetActivePage(cmd::kPageText);
    f->TextView()->SetCaretOffset(*at);
    f->TextView()->EnsureCaretVisible();
    f->TextView()->setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace vektrum::gui::shell
