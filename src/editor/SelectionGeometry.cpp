#include "editor/SelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace SelectionGeometry {

namespace {

// Which edges each handle owns, in handle-index order.
struct HandleEdges {
    bool left, right, bottom, top;
};
constexpr std::array<HandleEdges, 8> handleEdges{{
    {true, false, true, false},   // bottom-left
    {false, false, true, false},  // bottom middle
    {false, true, true, false},   // bottom-right
    {false, true, false, false},  // right middle
    {false, true, false, true},   // top-right
    {false, false, false, true},  // top middle
    {true, false, false, true},   // top-left
    {true, false, false, false},  // left middle
}};

// The widest and tallest size badge text the editor shows ("10240 × 5760", or the copied
// confirmation in any language) fits well inside this, with its padding.
constexpr double badgeReachWidth = 260.0;
constexpr double badgeReachHeight = 40.0;
// Handle discs plus the blur and offset of their shadow.
constexpr double handleReach = handleRadius + 6.0;

}  // namespace

std::array<QPointF, 8> handlePoints(const QRectF& r) {
    const double minX = r.x(), midX = r.center().x(), maxX = r.x() + r.width();
    const double minY = r.y(), midY = r.center().y(), maxY = r.y() + r.height();
    return {{{minX, minY},
             {midX, minY},
             {maxX, minY},
             {maxX, midY},
             {maxX, maxY},
             {midX, maxY},
             {minX, maxY},
             {minX, midY}}};
}

std::array<QRectF, 8> handleRects(const QRectF& r) {
    std::array<QRectF, 8> rects;
    const auto points = handlePoints(r);
    for (std::size_t i = 0; i < points.size(); ++i)
        rects[i] =
            QRectF(points[i].x() - handleRadius, points[i].y() - handleRadius, 2 * handleRadius, 2 * handleRadius);
    return rects;
}

std::optional<int> handleAt(const QRectF& selection, QPointF p) {
    const auto rects = handleRects(selection);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QRectF grabbed = rects[i].adjusted(-handleTolerance, -handleTolerance, handleTolerance, handleTolerance);
        // Closed on every side: a point exactly on the grown square's edge still grabs.
        if (p.x() >= grabbed.left() && p.x() <= grabbed.right() && p.y() >= grabbed.top() && p.y() <= grabbed.bottom())
            return static_cast<int>(i);
    }
    return std::nullopt;
}

QRectF resized(const QRectF& r, int handle, QPointF p) {
    double left = r.x(), right = r.x() + r.width();
    double bottom = r.y(), top = r.y() + r.height();
    const HandleEdges& edges = handleEdges.at(static_cast<std::size_t>(handle));
    if (edges.left) left = p.x();
    if (edges.right) right = p.x();
    if (edges.bottom) bottom = p.y();
    if (edges.top) top = p.y();
    return {std::min(left, right), std::min(bottom, top), std::abs(right - left), std::abs(top - bottom)};
}

QRectF spanned(QPointF a, QPointF b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
}

QPointF clamped(QPointF p, const QRectF& area) {
    return {std::clamp(p.x(), area.x(), area.x() + area.width()),
            std::clamp(p.y(), area.y(), area.y() + area.height())};
}

QPointF reachingFarEdges(QPointF p, const QRectF& bounds, double scale) {
    const double pixel = 1.0 / scale;
    const double right = bounds.x() + bounds.width();
    const double bottom = bounds.y();  // view coordinates: y grows upwards
    return {p.x() >= right - pixel ? right : p.x(), p.y() <= bottom + pixel ? bottom : p.y()};
}

QRectF moved(const QRectF& r, QPointF delta, const QRectF& bounds) {
    const QRectF m = r.translated(delta);
    // min(max(...)) rather than clamp: a rectangle larger than the bounds must not assert.
    const double x = std::min(std::max(m.x(), bounds.x()), bounds.x() + bounds.width() - m.width());
    const double y = std::min(std::max(m.y(), bounds.y()), bounds.y() + bounds.height() - m.height());
    return {x, y, m.width(), m.height()};
}

QRectF grownAtFarEdges(const QRectF& r, QPointF delta, const QRectF& bounds) {
    const double right =
        std::max(std::min(r.x() + r.width() + delta.x(), bounds.x() + bounds.width()), r.x() + minimumSelection);
    const double top = r.y() + r.height();
    const double bottom = std::min(std::max(r.y() + delta.y(), bounds.y()), top - minimumSelection);
    return {r.x(), bottom, right - r.x(), top - bottom};
}

QSize pixelSize(const QRectF& selection, double scale) {
    return {static_cast<int>(std::lround(selection.width() * scale)),
            static_cast<int>(std::lround(selection.height() * scale))};
}

QRectF sizeBadgeRect(const QRectF& selection, QSizeF textSize, const QRectF& bounds, const QRectF& toolbar) {
    const double maxY = selection.y() + selection.height();
    double x = selection.x();
    double y = maxY + 10;
    const QRectF above(x, y, textSize.width() + 16, textSize.height() + 6);
    if (bounds.y() + bounds.height() < y + textSize.height() + 8 || (!toolbar.isEmpty() && above.intersects(toolbar))) {
        y = maxY - textSize.height() - 12;
        x = selection.x() + 6;
    }
    return {x, y, textSize.width() + 16, textSize.height() + 6};
}

QRectF badgeArea(const QRectF& selection) {
    const double maxY = selection.y() + selection.height();
    return {selection.x() - 1, maxY - badgeReachHeight, badgeReachWidth, 2 * badgeReachHeight};
}

QRectF chromeArea(const QRectF& selection, const QRectF& bounds) {
    const QRectF handles = selection.adjusted(-handleReach, -handleReach, handleReach, handleReach);
    return (handles | badgeArea(selection)) & bounds.adjusted(-1, -1, 1, 1);
}

QRectF steadyInterior(const QRectF& selection) {
    const QRectF inner = selection.adjusted(handleReach, handleReach, -handleReach, -handleReach);
    return inner.isValid() ? inner : QRectF();
}

}  // namespace SelectionGeometry
