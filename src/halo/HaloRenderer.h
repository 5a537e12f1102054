#pragma once

#include "halo/HaloGeometry.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

// The halo's pixels. prepare() works out, once per selection size, which pixels around the selection
// the halo can touch (four strips, none inside the selection) and for each its distance from the
// selection's edge and its angle around the selection's centre; a selection that only moves keeps
// them. A frame then only looks colours and opacities up in two small tables made for that frame's
// turn and pulse, for the pixels on the display: no path is stroked and no gradient is evaluated
// per pixel while the halo turns.
class HaloRenderer {
public:
    // selection and view in widget coordinates (points, y down); scale in pixels per point.
    void prepare(const QRectF& selection, const QSizeF& view, double scale);
    bool prepared() const { return prepared_; }

    // Fills the strips for a start angle (HaloGeometry::startAngle) and a pulse state.
    void render(double startAngle, const HaloGeometry::PulseState& pulse);
    // Draws the strips, in widget coordinates, where they meet the area.
    void paint(QPainter& p, const QRegion& area) const;

    // The widget area the halo can paint, and the part of it within a distance of the selection
    // (the glow at rest reaches less far than during a pulse), to invalidate per frame.
    const QRegion& band() const { return band_; }
    QRegion band(double reach) const;

private:
    struct Strip {
        QRect pixels;                      // in display pixels, the whole strip
        std::vector<std::uint32_t> cells;  // per pixel: angle index << 16 | distance index
        QRect visible;                     // the part on the display
        QImage image;                      // the visible part's colours
    };

    static constexpr int kAngles = 1024;
    static constexpr int kDistanceSteps = 8;  // distance buckets per point

    void place(const QRect& display);

    std::vector<Strip> strips_;
    QRegion band_;
    double scale_ = 1;
    bool prepared_ = false;
    // What the cells were computed for: the selection's size and its offset within a pixel.
    QSizeF size_;
    QPointF phase_;
    QPoint origin_;  // the first pixel inside the selection
    QRectF selection_;
    QRectF view_;
};
