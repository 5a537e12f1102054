#pragma once

#include <QImage>
#include <QRect>

#include <array>

// The capture under the scrim in a ring around the selection, kept between repaints: while the
// halo turns, every frame repaints the band around the selection, and copying pixels dimmed once
// costs a fraction of dimming them again. The ring is as wide as the halo reaches at rest and holds
// nothing else (a few megabytes at most on a 4K display, never the whole display); a side is dimmed
// the first time a repaint needs it, and all of it is dropped when the selection changes.
class ScrimBand {
public:
    // The ring reaches this far outside the selection, in points.
    explicit ScrimBand(double reach) : reach_(reach) {}

    // Writes the pixels `from` of the capture under the scrim at `to` in target, from the ring kept
    // around the selection (capture pixels, as the selection's fill covers them); false, with
    // nothing written, when `from` does not lie wholly within one side of the ring.
    bool write(const QImage& capture, double scale, const QRect& selection, const QRect& from, QImage& target,
               QPoint to);

private:
    struct Side {
        QRect pixels;  // capture pixels
        QImage dimmed;
    };

    void place(const QImage& capture, double scale, const QRect& selection);

    double reach_;
    QRect selection_;
    QSize capture_;
    double scale_ = 0;
    std::array<Side, 4> sides_;
};
