#include "gui/toolpath/toolpath_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vektrum::inline gui::inline toolpath {
namespace {

constexpr double kMargin = 12;    // pixels around the fitted path
constexpr double kClickSlop = 4;  // a press and release closer than this is a click

// Far enough outside the view to be clipped, near enough for the painter's integer maths.
double ClampCoord(double c) { return std::clamp(c, -1e6, 1e6); }

}  // namespace

ToolpathView::ToolpathView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMinimumSize(240, 200);
    setCursor(Qt::CrossCursor);
}

void ToolpathView::SetPath(std::shared_ptr<const Toolpath> path, bool fit) {
    path_ = std::move(path);
    drawn_.reset();  // a new path may come at the old one's address
    if (current_ && (!path_ || *current_ >= path_->blockCount())) current_.reset();
    if (fit) FitAll();
    update();
}

void ToolpathView::SetPlane(Plane plane) {
    if (plane == plane_) return;
    plane_ = plane;
    FitAll();
}

void ToolpathView::SetCurrentBlock(std::optional<std::size_t> block) {
    if (block == current_) return;
    current_ = block;
    update();
}

void ToolpathView::FitAll() {
    if (!path_ || width() <= 2 * kMargin || height() <= 2 * kMargin) {
        fitPending_ = true;
        update();
        return;
    }
    fitPending_ = false;
    const PlaneBounds b = path_->Bounds(plane_);
    const double w = std::max<double>(1, static_cast<double>(b.max.u - b.min.u));
    const double h = std::max<double>(1, static_cast<double>(b.max.v - b.min.v));
    scale_ = std::min((width() - 2 * kMargin) / w, (height() - 2 * kMargin) / h);
    centerU_ = (static_cast<double>(b.min.u) + static_cast<double>(b.max.u)) / 2;
    centerV_ = (static_cast<double>(b.min.v) + static_cast<double>(b.max.v)) / 2;
    update();
}

void ToolpathView::ZoomAt(QPointF pixel, double factor) {
    // The program point under the pixel stays there.
    const double u = centerU_ + (pixel.x() - width() / 2.0) / scale_;
    const double v = centerV_ - (pixel.y() - height() / 2.0) / scale_;
    scale_ = std::clamp(scale_ * factor, 1e-9, 1e6);
    centerU_ = u - (pixel.x() - width() / 2.0) / scale_;
    centerV_ = v + (pixel.y() - height() / 2.0) / scale_;
    update();
}

QPointF ToolpathView::ToPixel(PlanePoint p) const {
    return {width() / 2.0 + (static_cast<double>(p.u) - centerU_) * scale_,
            height() / 2.0 - (static_cast<double>(p.v) - centerV_) * scale_};
}

std::optional<std::size_t> ToolpathView::NearestBlock(QPointF pixel) const {
    if (!path_ || path_->blockCount() == 0) return std::nullopt;
    double best = std::numeric_limits<double>::max();
    std::size_t bestBlock = 0;
    QPointF a = ToPixel(path_->Point(0, plane_));
    for (std::size_t i = 0; i < path_->blockCount(); ++i) {
        const QPointF b = ToPixel(path_->Point(i + 1, plane_));
        const QPointF ab = b - a, ap = pixel - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(ap, ab) / len2, 0.0, 1.0) : 0.0;
        const QPointF d = pixel - (a + t * ab);
        const double dist2 = QPointF::dotProduct(d, d);
        if (dist2 < best) {
            best = dist2;
            bestBlock = i;
        }
        a = b;
    }
    return bestBlock;
}

// The axes and the path into the picture, on a transparent ground.
void ToolpathView::DrawPath(const DrawnKey& key) {
    picture_ = QImage(key.size * key.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(key.pixelRatio);
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    const double w = width(), h = height();

    // Axes through the origin.
    const QPointF origin = ToPixel({0, 0});
    p.setPen(QColor(210, 210, 210));
    if (origin.y() >= 0 && origin.y() <= h) p.drawLine(QPointF(0, origin.y()), QPointF(w, origin.y()));
    if (origin.x() >= 0 && origin.x() <= w) p.drawLine(QPointF(origin.x(), 0), QPointF(origin.x(), h));

    // One pass over the points. While the path stays in one pixel column, only the column's
    // extremes are kept; a stroke goes out when the path leaves the column. Strokes wholly
    // outside the view on one side are dropped, and so is a stroke between the same two pixels
    // as the one before it (a path going back and forth between neighbouring columns).
    std::vector<QLineF> strokes;
    strokes.reserve(4096);
    struct Cells {
        double ax, ay, bx, by;
    } last{-1e300, 0, 0, 0};
    auto add = [&](double x0, double y0, double x1, double y1) {
        if ((x0 < 0 && x1 < 0) || (x0 > w && x1 > w) || (y0 < 0 && y1 < 0) || (y0 > h && y1 > h)) return;
        const Cells c{std::floor(x0), std::floor(y0), std::floor(x1), std::floor(y1)};
        const bool same = (c.ax == last.ax && c.ay == last.ay && c.bx == last.bx && c.by == last.by) ||
                          (c.ax == last.bx && c.ay == last.by && c.bx == last.ax && c.by == last.ay);
        if (same) return;
        last = c;
        strokes.emplace_back(ClampCoord(x0), ClampCoord(y0), ClampCoord(x1), ClampCoord(y1));
    };
    const std::size_t n = path_->pointCount();
    const std::int64_t* us = path_->Us(plane_).data();
    const std::int64_t* vs = path_->Vs(plane_).data();
    const double x0 = w / 2 - centerU_ * scale_, y0 = h / 2 + centerV_ * scale_, s = scale_;
    auto px = [&](std::size_t i, double& x, double& y) {
        x = x0 + static_cast<double>(us[i]) * s;
        y = y0 - static_cast<double>(vs[i]) * s;
    };
    double x, y;
    px(0, x, y);
    double col = std::floor(x), lastX = x, lastY = y, minY = y, maxY = y;
    bool inColumn = false;  // more than one point in the current column
    for (std::size_t i = 1; i < n; ++i) {
        double nx, ny;
        px(i, nx, ny);
        if (nx >= col && nx < col + 1) {
            minY = std::min(minY, ny);
            maxY = std::max(maxY, ny);
            lastX = nx;
            lastY = ny;
            inColumn = true;
            continue;
        }
        if (inColumn && maxY - minY >= 0.5) add(col + 0.5, minY, col + 0.5, maxY);
        add(lastX, lastY, nx, ny);
        col = std::floor(nx);
        lastX = nx;
        lastY = ny;
        minY = maxY = ny;
        inColumn = false;
    }
    if (inColumn && maxY - minY >= 0.5) add(col + 0.5, minY, col + 0.5, maxY);
    if (n == 1) add(x - 1, y, x + 1, y);

    p.setPen(QPen(QColor(20, 60, 160), 1));
    p.drawLines(strokes.data(), static_cast<int>(strokes.size()));
    lastStrokes_ = strokes.size();
}

void ToolpathView::paintEvent(QPaintEvent*) {
    if (fitPending_) FitAll();
    QPainter p(this);
    if (!path_) {
        lastStrokes_ = 0;
        return;
    }
    // The path is drawn again only when it, the plane, the zoom, the position or the size
    // changed: a new current block (every edit and caret move) costs one copy of the picture.
    const DrawnKey key{plane_, scale_, centerU_, centerV_, size(), devicePixelRatioF()};
    if (drawn_ != key) {
        DrawPath(key);
        drawn_ = key;
    }
    p.drawImage(QPointF(0, 0), picture_);

    // The start and the current block.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 150, 0));
    p.drawEllipse(ToPixel(path_->Point(0, plane_)), 3, 3);
    if (current_ && *current_ < path_->blockCount()) {
        const QPointF a = ToPixel(path_->Point(*current_, plane_));
        const QPointF b = ToPixel(path_->Point(*current_ + 1, plane_));
        p.setPen(QPen(QColor(220, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(ClampCoord(a.x()), ClampCoord(a.y())),
                   QPointF(ClampCoord(b.x()), ClampCoord(b.y())));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QPointF(ClampCoord(b.x()), ClampCoord(b.y())), 3, 3);
    }
}

void ToolpathView::wheelEvent(QWheelEvent* e) {
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0) ZoomAt(e->position(), std::pow(1.25, steps));
    e->accept();
}

void ToolpathView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressed_ = true;
    dragging_ = false;
    pressAt_ = lastDrag_ = e->position();
}

void ToolpathView::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_) return;
    const QPointF at = e->position();
    if (!dragging_ && (at - pressAt_).manhattanLength() < kClickSlop) return;
    dragging_ = true;
    centerU_ -= (at.x() - lastDrag_.x()) / scale_;
    centerV_ += (at.y() - lastDrag_.y()) / scale_;
    lastDrag_ = at;
    update();
}

void ToolpathView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(e);
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        return;
    }
    if (const auto block = NearestBlock(e->position())) emit blockClicked(*block);
}

void ToolpathView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (fitPending_) FitAll();
}

}  // namespace vektrum::inline gui::inline toolpath
