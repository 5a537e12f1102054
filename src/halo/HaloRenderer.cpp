#include "halo/HaloRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kSkip = 0xFFFFFFFFu;
// Rows per drawImage call, in points (twice as many pixels at scale 2): under the 96 spans from
// which Qt 6 blends in parallel.
constexpr int kPaintRows = 40;

// The distance from a point to the rectangle (0 inside).
double distanceTo(const QRectF& r, double x, double y) {
    const double dx = std::max({r.left() - x, 0.0, x - r.right()});
    const double dy = std::max({r.top() - y, 0.0, y - r.bottom()});
    return std::hypot(dx, dy);
}

// The angle of (x, y) as a fraction of a turn from the positive x axis, counter-clockwise, in
// [0, 1), from a polynomial arctangent good to a few thousandths of a degree: several times
// quicker than atan2, which matters when a selection being dragged out changes size every step.
double fastTurn(double y, double x) {
    const double ax = std::abs(x), ay = std::abs(y);
    const double big = std::max(ax, ay);
    if (big == 0) return 0;
    const double t = std::min(ax, ay) / big;
    const double t2 = t * t;
    double a = ((((-0.0464964749 * t2 + 0.15931422) * t2 - 0.327622764) * t2) * t + t) * (1.0 / (2 * M_PI));
    if (ay > ax) a = 0.25 - a;
    if (x < 0) a = 0.5 - a;
    if (y < 0) a = 1 - a;
    return a >= 1 ? a - 1 : a;
}

}  // namespace

void HaloRenderer::prepare(const QRectF& selection, const QSizeF& view, double clearRadius) {
    const QRect display(0, 0, int(std::ceil(view.width())), int(std::ceil(view.height())));
    // Every point that overlaps the selection, however little, stays clear.
    const QRect inner(QPoint(int(std::floor(selection.left())), int(std::floor(selection.top()))),
                      QPoint(int(std::ceil(selection.right())) - 1, int(std::ceil(selection.bottom())) - 1));
    const int reach = int(std::ceil(HaloGeometry::kReach));
    const QRect outer = inner.adjusted(-reach, -reach, reach, reach);
    const QPointF offset = selection.topLeft() - QPointF(inner.topLeft());

    const bool whole = display.contains(outer);
    const bool wasWhole =
        prepared_ && std::all_of(strips_.begin(), strips_.end(), [](const Strip& s) { return s.computed == s.pixels; });
    const bool sameShape = prepared_ && selection.size() == selection_.size()
                           && offset == selection_.topLeft() - QPointF(inner_.topLeft()) && display == display_;
    const QPoint delta = inner.topLeft() - inner_.topLeft();
    selection_ = selection;
    display_ = display;
    if (sameShape && whole && wasWhole) {
        // Moved by whole points and unclipped before and after: the same cells, somewhere else.
        for (Strip& strip : strips_) {
            strip.pixels.translate(delta);
            strip.computed.translate(delta);
            strip.drawn = QRect();
        }
        inner_ = inner;
        return;
    }
    inner_ = inner;
    clearRadius_ = clearRadius;
    prepared_ = true;
    strips_.clear();
    const QPointF handles[] = {selection.topLeft(),     QPointF(selection.center().x(), selection.top()),
                               selection.topRight(),    QPointF(selection.right(), selection.center().y()),
                               selection.bottomRight(), QPointF(selection.center().x(), selection.bottom()),
                               selection.bottomLeft(),  QPointF(selection.left(), selection.center().y())};
    auto onHandle = [&](double x, double y) {
        if (clearRadius <= 0) return false;
        for (const QPointF& h : handles)
            if (std::hypot(x - h.x(), y - h.y()) < clearRadius) return true;
        return false;
    };

    const QRect pieces[] = {
        QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), inner.top() - 1)),
        QRect(QPoint(outer.left(), inner.bottom() + 1), QPoint(outer.right(), outer.bottom())),
        QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
        QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())),
    };
    const QPointF centre = selection.center();
    const auto farthest = std::uint32_t(std::ceil(HaloGeometry::kReach * kDistanceSteps));
    for (const QRect& pixels : pieces) {
        const QRect computed = pixels & display;
        if (computed.isEmpty()) continue;
        Strip strip{pixels, {}, computed, {}, QImage(computed.size(), QImage::Format_ARGB32_Premultiplied)};
        strip.cells.reserve(std::size_t(computed.width()) * std::size_t(computed.height()));
        for (int py = computed.top(); py <= computed.bottom(); ++py) {
            const double y = py + 0.5;
            for (int px = computed.left(); px <= computed.right(); ++px) {
                const double x = px + 0.5;
                const auto d = std::uint32_t(std::lround(distanceTo(selection, x, y) * kDistanceSteps));
                if (d >= farthest || (d < std::uint32_t(clearRadius * kDistanceSteps) && onHandle(x, y))) {
                    strip.cells.push_back(kSkip);
                    continue;
                }
                // Angles in y-up terms, as the gradient turns in the view's coordinates.
                const auto a = std::uint32_t(fastTurn(centre.y() - y, x - centre.x()) * kAngles) % kAngles;
                strip.cells.push_back(a << 16 | d);
            }
        }
        strips_.push_back(std::move(strip));
    }
}

QRect HaloRenderer::reachRect(double reach) const {
    const int r = int(std::ceil(reach));
    return inner_.adjusted(-r, -r, r, r) & display_;
}

QRegion HaloRenderer::band(double reach) const {
    if (!prepared_) return {};
    return QRegion(reachRect(reach)) - QRegion(inner_);
}

void HaloRenderer::render(double startAngle, const HaloGeometry::PulseState& pulse, double reach) {
    const int distances = int(std::ceil(HaloGeometry::kReach * kDistanceSteps)) + 1;
    std::vector<std::uint32_t> alpha(static_cast<std::size_t>(distances));
    for (int i = 0; i < distances; ++i)
        alpha[std::size_t(i)] =
            std::uint32_t(std::lround(HaloGeometry::alphaAt(double(i) / kDistanceSteps, pulse, 1) * 255));
    std::vector<QRgb> colour(static_cast<std::size_t>(kAngles));
    for (int i = 0; i < kAngles; ++i)
        colour[std::size_t(i)] = HaloGeometry::colorAt((i + 0.5) * 2 * M_PI / kAngles, startAngle).rgb();

    const QRect within = reachRect(reach);
    for (Strip& strip : strips_) {
        const QRect now = strip.computed & within;
        if (now.isEmpty()) continue;
        // Pixels beyond this frame's reach keep the colours of an earlier frame.
        strip.drawn |= now;
        const int stride = strip.computed.width();
        const int left = now.left() - strip.computed.left();
        for (int y = now.top(); y <= now.bottom(); ++y) {
            const int row = y - strip.computed.top();
            auto* out = reinterpret_cast<QRgb*>(strip.image.scanLine(row)) + left;
            const std::uint32_t* cell = strip.cells.data() + std::size_t(row) * std::size_t(stride) + std::size_t(left);
            for (int x = 0; x < now.width(); ++x) {
                const std::uint32_t c = cell[x];
                if (c == kSkip) {
                    out[x] = 0;
                    continue;
                }
                const std::uint32_t a = alpha[c & 0xFFFF];
                const QRgb rgb = colour[c >> 16];
                // Premultiplied: each component times alpha / 255, rounded.
                auto times = [a](std::uint32_t v) { return (v * a + 128 + ((v * a + 128) >> 8)) >> 8; };
                out[x] = a << 24 | times(std::uint32_t(qRed(rgb))) << 16 | times(std::uint32_t(qGreen(rgb))) << 8
                         | times(std::uint32_t(qBlue(rgb)));
            }
        }
    }
}

void HaloRenderer::paint(QPainter& p, const QRegion& area) const {
    for (const Strip& strip : strips_) {
        if (strip.drawn.isEmpty()) continue;
        for (const QRect& r : area& strip.drawn) {
            // In bands of a few rows: Qt's raster engine hands a blend of many rows to its thread
            // pool, and waking a dozen threads per frame costs more than the blend itself.
            for (int top = r.top(); top <= r.bottom(); top += kPaintRows) {
                const QRect band(r.left(), top, r.width(), std::min(kPaintRows, r.bottom() + 1 - top));
                p.drawImage(band.topLeft(), strip.image, band.translated(-strip.computed.topLeft()));
            }
        }
    }
}
