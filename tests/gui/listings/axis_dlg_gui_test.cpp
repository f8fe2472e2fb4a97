// The two axis questions of the DNC conversion, driven as a user would: the caption, the
// text, the buttons in order, and each button (or Escape) ending the dialog with its result.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <vector>

#include "gui/listings/axis_dlg.h"

namespace vektrum {
namespace {

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    QString text;
    std::vector<std::pair<QString, int>> buttons;  // text and the result it gives
};

std::vector<DialogCase> Cases() {
    return {
        {"add_axis_107",
         [] { return std::make_unique<CAddAxisDlg>(); },
         QStringLiteral("Выберите координату, которая будет добавляться\n"
                        "при формировании файла в коде DNC-терминала"),
         {{"X", 1025}, {"Y", 1026}, {"Z", 1027}, {"A", 1028}}},
        {"remove_axis_106",
         [] { return std::make_unique<CRemoveAxisDlg>(); },
         QStringLiteral("Выберите координату, которая будет удаляться при \n"
                        "формировании файла в коде DNC-терминала"),
         {{"X", 1029}, {"Y", 1030}, {"Z", 1031}, {"A", 1032}, {"B", 1033}}},
    };
}

// Runs the dialog modally and lets `act` answer it once it is shown.
int Exec(QDialog& d, std::function<void()> act) {
    QTimer::singleShot(0, &d, std::move(act));
    return d.exec();
}

TEST(AxisDialogs, TextsAndButtons) {
    for (const DialogCase& c : Cases()) {
        const auto d = c.make();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Преобразование в код DNC")) << c.name;
        EXPECT_TRUE(d->isModal()) << c.name;
        const auto labels = d->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1) << c.name;
        EXPECT_EQ(labels[0]->text(), c.text) << c.name;
        // Only the axis buttons: no OK, no Cancel.
        const auto buttons = d->findChildren<QPushButton*>();
        ASSERT_EQ(static_cast<std::size_t>(buttons.size()), c.buttons.size()) << c.name;
        for (std::size_t i = 0; i < c.buttons.size(); ++i)
            EXPECT_EQ(buttons[static_cast<int>(i)]->text(), c.buttons[i].first) << c.name << " button " << i;
    }
}

TEST(AxisDialogs, EachButtonEndsTheDialogWithItsNumber) {
    for (const DialogCase& c : Cases()) {
        for (const auto& [text, id] : c.buttons) {
            const auto d = c.make();
            QPushButton* button = nullptr;
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == text) button = b;
            ASSERT_NE(button, nullptr) << c.name << " " << text.toStdString();
            EXPECT_EQ(Exec(*d, [button] { QTest::mouseClick(button, Qt::LeftButton); }), id)
                << c.name << " " << text.toStdString();
        }
        // Closed without a button (Escape): the ordinary cancel result, no axis number.
        const auto d = c.make();
        QDialog* dlg = d.get();
        EXPECT_EQ(Exec(*d, [dlg] { QTest::keyClick(dlg, Qt::Key_Escape); }), QDialog::Rejected) << c.name;
    }
}

}  // namespace
}  // namespace vektrum
