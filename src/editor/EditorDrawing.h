#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

// The pieces of the editor's drawing pass. Every function takes a painter whose transform maps
// view coordinates (points, y up) to the device, as in AnnotationPainter.h, and the part of the
// view being repainted (dirty, view coordinates): a piece entirely outside it paints nothing, so a
// small invalidation stays cheap on a 5K display.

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

// The selection's hairline, the dashed fallback outline (only while no halo draws the edge), the
// eight handles and the size badge in capture pixels, or the copied confirmation.
struct ChromeState {
    QRectF selection;
    QRectF bounds;     // the view's bounds
    double scale = 1;  // capture pixels per point
    bool copied = false;
    bool haloVisible = false;
};
void paintSelectionChrome(QPainter& p, const DrawingCache& cache, const ChromeState& state, const QRectF& dirty);

// The dashes of a line 1 point wide along outline, on and off points long, as filled rectangles.
std::vector<QRectF> dashRects(const QRectF& outline, double on, double off);

// "W × H" in capture pixels, or the copied confirmation.
QString sizeBadgeText(const QRectF& selection, double scale, bool copied);
// The badge rectangle, view coordinates.
QRectF sizeBadgeArea(const ChromeState& state);

// The hint shown while nothing is selected, exactly centred in the bounds.
void paintHint(QPainter& p, const QRectF& bounds, const QRectF& dirty);
QRectF hintArea(const QRectF& bounds);

// The brand badge, 16 points from the right and bottom edges, on every display in every state.
void paintBrand(QPainter& p, const QRectF& bounds, const QRectF& dirty);
QRectF brandArea(const QRectF& bounds);
