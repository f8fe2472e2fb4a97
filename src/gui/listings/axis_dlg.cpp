/*
 * Builds the two axis-question dialogs: a shared base lays out the message above one row of
 * buttons, and each derived dialog supplies its text and its axis buttons with their command
 * numbers. Clicking a button ends the modal dialog with that button's command number as its result
 * code, so exec() returns the number of the chosen button.
 */
#include "gui/listings/axis_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/command_ids.h"

namespace vektrum::inline gui::inline listings {

CAxisDlg::CAxisDlg(QWidget* parent, const QString& text, std::initializer_list<Button> buttons)
    : QDialog(parent) {
    setWindowTitle(kAxisDlgCaption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text, this));
    auto* row = new QHBoxLayout;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        // The object name "axis" followed by the command number lets a button be found with
        // findChild by the id it returns.
        button->setObjectName(QStringLiteral("axis%1").arg(b.id));
        // Auto-default is off, so Enter does not press one of the axis buttons and end the dialog
        // with an axis the user did not pick.
        button->setAutoDefault(false);
        // The id is copied out before the lambda captures it because `b` refers into the
        // initializer list, which does not outlive the constructor.
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
        row->addWidget(button);
    }
    layout->addLayout(row);
}

CAddAxisDlg::CAddAxisDlg(QWidget* parent)
    : CAxisDlg(parent,
               QStringLiteral("Выберите координату, которая будет добавляться\n"
                              "при формировании файла в коде DNC-терминала"),
               {{"X", cmd::kAddAxisX}, {"Y", cmd::kAddAxisY}, {"Z", cmd::kAddAxisZ}, {"A", cmd::kAddAxisA}}) {
}

CRemoveAxisDlg::CRemoveAxisDlg(QWidget* parent)
    : CAxisDlg(parent,
               QStringLiteral("Выберите координату, которая будет удаляться при \n"
                              "формировании файла в коде DNC-терминала"),
               {{"X", cmd::kRemoveAxisX},
                {"Y", cmd::kRemoveAxisY},
                {"Z", cmd::kRemoveAxisZ},
                {"A", cmd::kRemoveAxisA},
                {"B", cmd::kRemoveAxisB}}) {}

}  // namespace vektrum::gui::listings
