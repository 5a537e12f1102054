#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Test pictures for the root window and the check that a screenshot shows one of them. Each monitor
// gets its own grid of coloured blocks (so a picture of the wrong monitor, or a shifted one, does
// not match) and a one-pixel checkerboard near its top-left corner (so a picture that was scaled on
// the way does not match either).
namespace Pattern {

// Variants differ in every block; the picture covers `screen`.
QImage make(const QRect& screen, const QList<QRect>& monitors, int variant);

// The fine checkerboard of every monitor: 64×64 pixels, 16 pixels in from its top-left corner.
QRect checkerOf(const QRect& monitor);

struct Match {
    double fraction = 0;   // of the sample points that match
    double darkening = 0;  // the uniform factor found (1 = identical; the editor's scrim darkens)
};

// Compares `region` of both pictures, allowing one uniform darkening of the whole region and a few
// points covered by other drawing (hints, toolbars).
Match compare(const QImage& shot, const QImage& expected, const QRect& region);
// Every pixel of the checkerboard is resolved one to one (with the same darkening allowed).
bool checkerIntact(const QImage& shot, const QRect& monitor, double darkening);
// The pixels of `image` (its top-left at `origin` in `expected`) whose colour differs from
// `expected`'s, alpha aside: 0 for a picture copied exactly.
int differences(const QImage& image, const QImage& expected, QPoint origin = {});

}  // namespace Pattern
