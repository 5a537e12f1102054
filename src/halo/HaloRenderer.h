#pragma once

#include "halo/HaloGeometry.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <cstdint>
#include <vector>

class QPainter;

// The halo's pixels, one per point whatever the display's scale: the glow is soft and the line lies
// on whole points, so finer pixels would look the same and cost four times as much at scale 2.
//
// prepare() works out, once per selection size, which points around the selection the halo can
// touch (four strips, none overlapping the selection) and for each its distance from the
// selection's edge and its angle around the selection's centre; a selection that only moves, away
// from the display's edges, keeps them. A frame then only looks colours and opacities up in two
// small tables made for that frame's turn and pulse, for the points on the display within the
// glow's present reach: no path is stroked and no gradient is evaluated while the halo turns.
class HaloRenderer {
public:
    // The selection and the view in widget coordinates (points, y down). Discs of clearRadius
    // around the selection's corners and edge middles stay clear, for the editor's handles.
    void prepare(const QRectF& selection, const QSizeF& view, double clearRadius = 0);
    bool prepared() const { return prepared_; }

    // Fills the strips for a start angle (HaloGeometry::startAngle) and a pulse state, as far from
    // the selection as reach (HaloGeometry::kRestReach at rest, kReach during a pulse, less for a
    // frame that leaves the faint outer glow as it was).
    void render(double startAngle, const HaloGeometry::PulseState& pulse, double reach);
    // Draws what the renders filled, where it meets the area.
    void paint(QPainter& p, const QRegion& area) const;

    // The widget area the halo paints within a distance of the selection, to invalidate.
    QRegion band(double reach) const;

private:
    struct Strip {
        QRect pixels;                      // the whole strip, in points of the view
        std::vector<std::uint32_t> cells;  // per point of `computed`: angle index << 16 | distance index
        QRect computed;                    // the part with cells: all of it, or its part on the display
        QRect drawn;                       // what renders have filled since the strip was placed
        QImage image;                      // the colours of `computed`
    };

    static constexpr int kAngles = 1024;
    static constexpr int kDistanceSteps = 8;  // distance buckets per point

    QRect reachRect(double reach) const;

    std::vector<Strip> strips_;
    bool prepared_ = false;
    QRectF selection_;
    QRect display_;
    QRect inner_;  // the points that overlap the selection
    double clearRadius_ = 0;
};
