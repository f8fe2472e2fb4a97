// Dialog 108, "О программе Vektrum".
#pragma once

#include <QDialog>

namespace vektrum::inline gui::inline shell {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace vektrum::gui::shell
