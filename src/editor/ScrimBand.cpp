#include "editor/ScrimBand.h"

#include "editor/Backdrop.h"

#include <cmath>
#include <cstddef>
#include <cstring>

void ScrimBand::place(const QImage& capture, double scale, const QRect& selection) {
    selection_ = selection;
    capture_ = capture.size();
    scale_ = scale;
    const int r = int(std::ceil(reach_ * scale));
    const QRect outer = selection.adjusted(-r, -r, r, r) & capture.rect();
    const QRect& s = selection;
    // Split where a repaint's rectangles split around the selection: the rows above and below it
    // across the whole ring, and the two sides beside it.
    sides_ = {{{QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), s.top() - 1)) & outer, {}},
               {QRect(QPoint(outer.left(), s.bottom() + 1), QPoint(outer.right(), outer.bottom())) & outer, {}},
               {QRect(QPoint(outer.left(), s.top()), QPoint(s.left() - 1, s.bottom())) & outer, {}},
               {QRect(QPoint(s.right() + 1, s.top()), QPoint(outer.right(), s.bottom())) & outer, {}}}};
}

bool ScrimBand::write(const QImage& capture, double scale, const QRect& selection, const QRect& from, QImage& target,
                      QPoint to) {
    if (selection != selection_ || capture.size() != capture_ || scale != scale_) place(capture, scale, selection);
    for (Side& side : sides_) {
        if (side.pixels.isEmpty() || !side.pixels.contains(from)) continue;
        if (side.dimmed.isNull()) {
            side.dimmed = QImage(side.pixels.size(), capture.format());
            if (side.dimmed.isNull()) return false;
            writeScrim(capture, side.pixels, side.dimmed, QPoint(0, 0));
        }
        const std::size_t rowBytes = std::size_t(from.width()) * 4;
        for (int y = 0; y < from.height(); ++y) {
            const QPoint at = from.topLeft() - side.pixels.topLeft() + QPoint(0, y);
            std::memcpy(target.scanLine(to.y() + y) + std::size_t(to.x()) * 4,
                        side.dimmed.constScanLine(at.y()) + std::size_t(at.x()) * 4, rowBytes);
        }
        return true;
    }
    return false;
}
