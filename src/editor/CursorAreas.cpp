#include "editor/CursorAreas.h"

#include "editor/SelectionGeometry.h"

namespace {

// Handle squares are grown by this much for their cursor, a little less than they are for grabbing.
constexpr double handleCursorReach = 4.0;

}  // namespace

Qt::CursorShape cursorAt(QPointF p, const std::optional<QRectF>& selection, std::optional<Tool> tool, bool picking,
                         bool overMark) {
    // The loupe stands in for the pointer while the eyedropper is on.
    if (picking) return Qt::BlankCursor;
    if (!selection) return Qt::CrossCursor;
    for (const QRectF& handle : SelectionGeometry::handleRects(*selection))
        if (handle.adjusted(-handleCursorReach, -handleCursorReach, handleCursorReach, handleCursorReach).contains(p))
            return Qt::CrossCursor;
    if (!selection->contains(p)) return Qt::CrossCursor;
    if (!tool) return overMark ? Qt::SizeAllCursor : Qt::OpenHandCursor;
    return tool == Tool::text ? Qt::IBeamCursor : Qt::CrossCursor;
}
