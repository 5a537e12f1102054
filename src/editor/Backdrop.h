#pragma once

#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

// The lowest layer of the editor's drawing: the frozen capture, with the scrim over everything
// outside the selection. Like every layer (SelectionChrome.h, Badges.h) it takes a painter whose
// transform maps view coordinates (points, y up) to the device, as in AnnotationPainter.h, and the
// part of the view being repainted (dirty, view coordinates): a piece entirely outside it paints
// nothing, so a small invalidation stays cheap on a 5K display.

// What can be prepared once per capture: the capture as drawn (sharing the capture's pixels), the
// same picture under the scrim, and one handle disc with its shadow at the display's pixel
// density (the handle carries the display's scale as its device pixel ratio).
struct DrawingCache {
    QImage clear;
    QImage dimmed;
    QImage handle;
    double scale = 1.0;
};
DrawingCache prepareDrawing(const QImage& capture, double scale);

// The frozen capture with the scrim over everything outside the selection (all of it without a
// selection): copies from the prepared images, only within dirty.
void paintBackdrop(QPainter& p, const DrawingCache& cache, const std::optional<QRectF>& selection, const QRectF& dirty,
                   double viewHeight);
