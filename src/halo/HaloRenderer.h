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

// The halo's pixels. prepare() works out, once per selection, which display pixels the halo can
// touch (four strips around the selection, none inside it) and for each its distance from the
// selection's edge and its angle around the selection's centre. A frame then only looks colours and
// opacities up in two small tables made for that frame's turn and pulse: no path is stroked and no
// gradient is evaluated per pixel while the halo turns.
class HaloRenderer {
public:
    // selection and view in widget coordinates (points, y down); scale in pixels per point.
    void prepare(const QRectF& selection, const QSizeF& view, double scale);
    bool prepared() const { return !strips_.empty(); }

    // Fills the strips for a start angle (HaloGeometry::startAngle) and a pulse state.
    void render(double startAngle, const HaloGeometry::PulseState& pulse);
    // Draws the strips, in widget coordinates, where they meet the area.
    void paint(QPainter& p, const QRegion& area) const;

    // The widget area the halo can paint, to invalidate per frame.
    const QRegion& band() const { return band_; }

private:
    struct Strip {
        QRect pixels;                      // in display pixels
        std::vector<std::uint32_t> cells;  // per pixel: angle index << 16 | distance index
        QImage image;
    };

    static constexpr int kAngles = 1024;
    static constexpr int kDistanceSteps = 8;  // distance buckets per point

    std::vector<Strip> strips_;
    QRegion band_;
    double scale_ = 1;
};
