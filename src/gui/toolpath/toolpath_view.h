// ToolpathView: the path of the running position in one plane. The wheel zooms around the
// pointer, dragging pans, a click picks the nearest block; the current block is drawn
// highlighted. Where the path is dense, each pixel column it stays in is drawn as one
// vertical stroke between its extremes instead of every segment, so drawing it is one cheap
// pass over the points; the drawn path is kept as a picture until the path or the view's
// zoom, position or size changes, and the current block is drawn over it.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/document/toolpath.h"

namespace vektrum::inline gui::inline toolpath {

class ToolpathView : public QWidget {
    Q_OBJECT
public:
    explicit ToolpathView(QWidget* parent = nullptr);

    // The path to draw (nullptr: none). Fits it into the view when `fit` is set.
    void SetPath(std::shared_ptr<const Toolpath> path, bool fit);
    const Toolpath* Path() const { return path_.get(); }
    void SetPlane(Plane plane);
    Plane GetPlane() const { return plane_; }
    void SetCurrentBlock(std::optional<std::size_t> block);
    std::optional<std::size_t> CurrentBlock() const { return current_; }

    // Shows the whole path.
    void FitAll();
    // Zooms by `factor` keeping the program point under `pixel` in place.
    void ZoomAt(QPointF pixel, double factor);
    double Scale() const { return scale_; }

    // Where a program point of the plane is drawn, and the block whose segment passes nearest
    // to a pixel (nullopt without blocks).
    QPointF ToPixel(PlanePoint p) const;
    std::optional<std::size_t> NearestBlock(QPointF pixel) const;

    // Strokes of the path as last drawn (for tests and the benchmark).
    std::size_t LastStrokeCount() const { return lastStrokes_; }

signals:
    void blockClicked(std::size_t block);

protected:
    void paintEvent(QPaintEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // What the kept picture of the path was drawn for, besides the path itself.
    struct DrawnKey {
        Plane plane;
        double scale, centerU, centerV;
        QSize size;
        qreal pixelRatio;
        bool operator==(const DrawnKey&) const = default;
    };
    void DrawPath(const DrawnKey& key);

    std::shared_ptr<const Toolpath> path_;
    Plane plane_ = Plane::XY;
    std::optional<std::size_t> current_;
    double scale_ = 1;                  // pixels per program unit
    double centerU_ = 0, centerV_ = 0;  // program point at the view's centre
    bool fitPending_ = false;
    QPointF pressAt_, lastDrag_;
    bool dragging_ = false, pressed_ = false;
    std::size_t lastStrokes_ = 0;
    std::optional<DrawnKey> drawn_;
    QImage picture_;
};

}  // namespace vektrum::inline gui::inline toolpath
