#pragma once

#include <QImage>
#include <QRectF>
#include <vector>

class QPainter;
struct DrawingCache;

// The selection's chrome: its hairline, the dashed fallback outline (only while no halo draws the
// edge), the eight handles and the size badge in capture pixels, or the copied confirmation.
struct ChromeState {
    QRectF selection;
    QRectF bounds;     // the view's bounds
    double scale = 1;  // capture pixels per point
    bool copied = false;
    bool haloVisible = false;
    QRectF toolbar;  // where the toolbar stands, view coordinates; empty while none shows
};
void paintSelectionChrome(QPainter& p, const DrawingCache& cache, const ChromeState& state, const QRectF& dirty);

// The dashes of a line 1 point wide along outline, on and off points long, as filled rectangles.
std::vector<QRectF> dashRects(const QRectF& outline, double on, double off);

// One handle disc with its soft shadow and rim, at the display's pixel density.
QImage handleSprite(double scale);
