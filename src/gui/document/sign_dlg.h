// CSignDlg, "Изменение знака координат": which coordinates change sign (template 134).
#pragma once

#include <QDialog>
#include <array>

#include "core/document/sign_change.h"

class QCheckBox;

namespace vektrum::inline gui::inline document {

class CSignDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSignDlg(QWidget* parent = nullptr);

    // The check boxes "X" 1035 .. "B" 1039 (object names "1035" .. "1039").
    QCheckBox* CheckBox(int index) const { return checks_[index]; }
    // The flags set by OK: all false until the dialog was accepted.
    SignFlags Flags() const { return flags_; }

    void accept() override;

private:
    std::array<QCheckBox*, 5> checks_{};
    SignFlags flags_;
};

}  // namespace vektrum::gui::document
