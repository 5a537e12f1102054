#include "toolbar/PaletteGeometry.h"

#include <algorithm>

namespace PaletteGeometry {

namespace {

constexpr double kInset = 9;
constexpr double kRecentTop = 83;
constexpr double kHitGrowth = 3;
// 3 pt above the first recent row: below it every click that is not on a colour asks for the
// eyedropper, so the empty slots are a way to it too.
constexpr double kRecentArea = 80;

QRectF dotAt(int index, double top) {
    const int row = index / kColumns, column = index % kColumns;
    return QRectF(kInset + column * kCell, top + row * kCell, kDot, kDot);
}

QRectF grown(const QRectF& r) { return r.adjusted(-kHitGrowth, -kHitGrowth, kHitGrowth, kHitGrowth); }

// Inside, with the lower and right edges open, so that neighbouring squares share no point.
bool inside(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

}  // namespace

QRectF gridDot(int index) { return dotAt(index, kInset); }
QRectF recentDot(int index) { return dotAt(index, kRecentTop); }
QRectF eyedropperRow() { return QRectF(kInset, 55, 104, 20); }

Hit hitAt(QPointF p, int recentCount) {
    if (inside(eyedropperRow(), p)) return Eyedropper{};
    for (int i = 0; i < kGridColours; ++i)
        if (inside(grown(gridDot(i)), p)) return Grid{i};
    for (int j = 0; j < std::min(recentCount, kRecentSlots); ++j)
        if (inside(grown(recentDot(j)), p)) return Recent{j};
    if (p.y() > kRecentArea) return Eyedropper{};
    return Nothing{};
}

}  // namespace PaletteGeometry
