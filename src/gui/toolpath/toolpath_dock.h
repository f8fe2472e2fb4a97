// The dockable panel "Траектория": the plane choice, the button that fits the whole path,
// and the toolpath view.
#pragma once

#include <QDockWidget>

class QComboBox;
class QToolButton;

namespace vektrum {

class ToolpathView;

class ToolpathDock : public QDockWidget {
    Q_OBJECT
public:
    explicit ToolpathDock(QWidget* parent = nullptr);

    ToolpathView* View() const { return view_; }
    QComboBox* PlaneBox() const { return plane_; }
    QToolButton* FitButton() const { return fit_; }

private:
    ToolpathView* view_;
    QComboBox* plane_;
    QToolButton* fit_;
};

inline constexpr char kToolpathTitle[] = "Траектория";

}  // namespace vektrum
