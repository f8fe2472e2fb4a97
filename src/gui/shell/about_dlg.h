// Dialog 108, "О программе Vektrum".
#pragma once

#include <QDialog>

namespace vektrum {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace vektrum
