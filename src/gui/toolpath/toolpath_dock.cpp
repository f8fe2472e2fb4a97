/*
 * Builds the toolpath panel. A row with the plane combo box and the fit button sits above the
 * toolpath view. The view's stretch factor of 1 gives it all the remaining height. Each combo item
 * carries its Plane value as item data, so a change of selection passes that plane to the view,
 * and the button calls the view's FitAll.
 */
#include "gui/toolpath/toolpath_dock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/toolpath/toolpath_view.h"

namespace vektrum {

ToolpathDock::ToolpathDock(QWidget* parent) : QDockWidget(QString::fromUtf8(kToolpathTitle), parent) {
    setObjectName(QStringLiteral("toolpathDock"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    plane_ = new QComboBox(body);
    plane_->addItem(QStringLiteral("XY"), static_cast<int>(Plane::XY));
    plane_->addItem(QStringLiteral("XZ"), static_cast<int>(Plane::XZ));
    plane_->addItem(QStringLiteral("YZ"), static_cast<int>(Plane::YZ));
    plane_->setToolTip(QStringLiteral("Плоскость"));
    fit_ = new QToolButton(body);
    fit_->setText(QStringLiteral("Вписать"));
    fit_->setToolTip(QStringLiteral("Показать всю траекторию"));
    row->addWidget(plane_);
    row->addWidget(fit_);
    row->addStretch(1);
    column->addLayout(row);
    view_ = new ToolpathView(body);
    column->addWidget(view_, 1);
    setWidget(body);

    // The index is ignored and the plane is read from the current item's data; SetPlane does
    // nothing for an unchanged plane and otherwise refits the path.
    connect(plane_, &QComboBox::currentIndexChanged, this,
            [this](int) { view_->SetPlane(static_cast<Plane>(plane_->currentData().toInt())); });
    connect(fit_, &QToolButton::clicked, view_, &ToolpathView::FitAll);
}

}  // namespace vektrum
