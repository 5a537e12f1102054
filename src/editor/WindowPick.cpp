#include "editor/WindowPick.h"

#include "editor/Badges.h"
#include "editor/DrawingHelpers.h"
#include "editor/SelectionGeometry.h"
#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using DrawingHelpers::grown;
using DrawingHelpers::touches;

namespace WindowPick {

std::optional<QRectF> windowAt(const std::vector<QRectF>& windows, QPointF p) {
    const auto found = std::find_if(windows.begin(), windows.end(), [p](const QRectF& w) { return w.contains(p); });
    if (found == windows.end()) return std::nullopt;
    return *found;
}

bool isClick(QPointF press, QPointF release) {
    const QPointF d = release - press;
    return std::hypot(d.x(), d.y()) <= clickReach;
}

std::array<QRectF, 4> outlineBands(const QRectF& w, double width) {
    const double side = std::max(w.height() - 2 * width, 0.0);
    return {{QRectF(w.x(), w.y() + width, width, side), QRectF(w.right() - width, w.y() + width, width, side),
             QRectF(w.x(), w.y(), w.width(), width), QRectF(w.x(), w.bottom() - width, w.width(), width)}};
}

std::vector<QRectF> outlineArea(const QRectF& window, const QRectF& bounds) {
    std::vector<QRectF> area;
    // A point of room around each band for the antialiased edges of fractional frames.
    for (const QRectF& band : outlineBands(window, outlineWidth)) area.push_back(grown(band, 1) & bounds);
    // The badge's reach, which needs no measuring of its text (a repaint has many rectangles).
    area.push_back(SelectionGeometry::badgeArea(window) & bounds);
    return area;
}

void paintOutline(QPainter& p, const QRectF& window, double scale, const QRectF& bounds, const QRectF& dirty) {
    const QRectF outer = window & bounds;
    if (outer.isEmpty()) return;
    // Opaque: Qt fills a rectangle of an opaque colour with plain stores, while blending a
    // translucent one over a tall band wakes its threads for a few pixels a row, which costs more.
    for (const QRectF& band : outlineBands(outer, outlineWidth))
        if (touches(band, dirty)) p.fillRect(band, Theme::accent());
    if (touches(SelectionGeometry::badgeArea(outer), dirty)) paintSizeBadge(p, outer, scale, false, bounds, {}, dirty);
}

}  // namespace WindowPick
