/*
 * Builds the sign-change dialog: five check boxes X to B in one group, with OK and Cancel below.
 * The flags are copied from the boxes only in accept(). A cancelled or closed dialog therefore
 * leaves Flags() as constructed, and the caller reads them after exec() has returned Accepted.
 */
#include "gui/document/sign_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vektrum::inline gui::inline document {

CSignDlg::CSignDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("134"));
    setWindowTitle(QString::fromUtf8("Изменение знака координат"));
    auto* group = new QGroupBox(QString::fromUtf8("Изменить знак у координаты:"), this);
    auto* boxes = new QHBoxLayout(group);
    static constexpr const char* kNames[5] = {"X", "Y", "Z", "A", "B"};
    for (int i = 0; i < 5; ++i) {
        checks_[i] = new QCheckBox(QString::fromLatin1(kNames[i]), group);
        // The object names run from "1035" for X to "1039" for B, in the order of kNames.
        checks_[i]->setObjectName(QString::number(1035 + i));
        boxes->addWidget(checks_[i]);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // Wide enough for its whole caption, with room for the title bar's buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 5 / 4 + 120);
}

// The flags are copied before QDialog::accept() closes the dialog, so they are already set when
// exec() returns.
void CSignDlg::accept() {
    flags_.x = checks_[0]->isChecked();
    flags_.y = checks_[1]->isChecked();
    flags_.z = checks_[2]->isChecked();
    flags_.a = checks_[3]->isChecked();
    flags_.b = checks_[4]->isChecked();
    QDialog::accept();
}

}  // namespace vektrum::gui::document
