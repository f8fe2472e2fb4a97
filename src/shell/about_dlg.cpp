/*
 * Builds the About dialog: the program name and version share the grid's first row, and a default
 * OK button below on the right accepts the dialog.
 */
#include "shell/about_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vektrum {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("О программе Vektrum"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(24);
    grid->addWidget(new QLabel(QStringLiteral("Текст-ДЛК-9 конвертер"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Версия 1.1"), this), 0, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setMinimumWidth(75);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 1, 1, Qt::AlignRight);
}

}  // namespace vektrum
