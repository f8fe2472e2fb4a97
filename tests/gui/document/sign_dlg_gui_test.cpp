/*
 * Drives the sign-change dialog: its caption and group title, five unchecked axis boxes named 1035
 * to 1039, and OK and Cancel buttons named "1" and "2". Flags() reports the checked boxes after OK
 * and no flags after Cancel.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include "gui/document/sign_dlg.h"

using namespace vektrum;

namespace {

TEST(SignDlg, TextsAndUncheckedBoxes) {
    CSignDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Изменение знака координат"));
    ASSERT_NE(dlg.findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(dlg.findChild<QGroupBox*>()->title(), QString::fromUtf8("Изменить знак у координаты:"));
    const char* names[] = {"X", "Y", "Z", "A", "B"};
    for (int i = 0; i < 5; ++i) {
        QCheckBox* box = dlg.findChild<QCheckBox*>(QString::number(1035 + i));
        ASSERT_NE(box, nullptr) << 1035 + i;
        EXPECT_EQ(box->text(), QString::fromLatin1(names[i]));
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_EQ(dlg.findChild<QPushButton*>("1")->text(), "OK");
    EXPECT_EQ(dlg.findChild<QPushButton*>("2")->text(), "Cancel");
    // A new dialog reports no flags.
    EXPECT_EQ(dlg.Flags(), SignFlags{});
}

TEST(SignDlg, OkSetsTheCheckedFlagsCancelNone) {
    for (const bool ok : {true, false}) {
        CSignDlg dlg;
        dlg.show();
        // Boxes 0 and 4 are X and B, as the expected flags below show.
        QTest::mouseClick(dlg.CheckBox(0), Qt::LeftButton, {}, QPoint(6, dlg.CheckBox(0)->height() / 2));
        QTest::mouseClick(dlg.CheckBox(4), Qt::LeftButton, {}, QPoint(6, dlg.CheckBox(4)->height() / 2));
        QTest::mouseClick(dlg.findChild<QPushButton*>(ok ? "1" : "2"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        // Cancel discards the checked boxes, so the expected flags are empty.
        const SignFlags expected = ok ? SignFlags{.x = true, .b = true} : SignFlags{};
        EXPECT_EQ(dlg.Flags(), expected) << (ok ? "OK" : "Cancel");
    }
}

}  // namespace
