// The two axis questions of the DNC conversion: dialog 107 (which axis to add to three-axis
// code) and dialog 106 (which axis to remove from five-axis code). Each button ends the dialog
// with its own control number; closing the dialog otherwise gives 0.
#pragma once

#include <QDialog>

namespace vektrum::inline gui::inline listings {

class CAxisDlg : public QDialog {
    Q_OBJECT
public:
    struct Button {
        const char* text;
        int id;
    };

protected:
    CAxisDlg(QWidget* parent, const QString& text, std::initializer_list<Button> buttons);
};

// Dialog 107.
class CAddAxisDlg : public CAxisDlg {
    Q_OBJECT
public:
    explicit CAddAxisDlg(QWidget* parent = nullptr);
};

// Dialog 106.
class CRemoveAxisDlg : public CAxisDlg {
    Q_OBJECT
public:
    explicit CRemoveAxisDlg(QWidget* parent = nullptr);
};

inline const QString kAxisDlgCaption = QStringLiteral("Преобразование в код DNC");

}  // namespace vektrum::gui::listings
