#include "halo/HaloRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kSkip = 0xFFFFFFFFu;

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

void HaloRenderer::prepare(const QRectF& selection, const QSizeF& view, double scale) {
    const QRect display(0, 0, int(std::ceil(view.width() * scale)), int(std::ceil(view.height() * scale)));
    // The pixels whose centres lie inside the selection are never painted.
    const QRect inner(
        QPoint(int(std::ceil(selection.left() * scale - 0.5)), int(std::ceil(selection.top() * scale - 0.5))),
        QPoint(int(std::floor(selection.right() * scale - 0.5)), int(std::floor(selection.bottom() * scale - 0.5))));
    selection_ = selection;
    view_ = QRectF(QPointF(0, 0), view);
    const QPointF phase(selection.left() * scale - std::floor(selection.left() * scale),
                        selection.top() * scale - std::floor(selection.top() * scale));
    if (prepared_ && scale == scale_ && selection.size() == size_ && phase == phase_) {
        // Moved by whole pixels: the same cells, somewhere else.
        const QPoint delta = inner.topLeft() - origin_;
        for (Strip& strip : strips_) strip.pixels.translate(delta);
        origin_ = inner.topLeft();
        place(display);
        return;
    }
    strips_.clear();
    scale_ = scale;
    size_ = selection.size();
    phase_ = phase;
    origin_ = inner.topLeft();
    prepared_ = true;

    const int reach = int(std::ceil(HaloGeometry::kReach * scale));
    const QRect outer = inner.adjusted(-reach, -reach, reach, reach);
    const QRect pieces[] = {
        QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), inner.top() - 1)),
        QRect(QPoint(outer.left(), inner.bottom() + 1), QPoint(outer.right(), outer.bottom())),
        QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
        QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())),
    };
    const QPointF centre = selection.center();
    const auto farthest = std::uint32_t(std::ceil(HaloGeometry::kReach * kDistanceSteps));
    for (const QRect& pixels : pieces) {
        if (pixels.isEmpty()) continue;
        Strip strip{pixels, {}, {}, {}};
        strip.cells.reserve(std::size_t(pixels.width()) * std::size_t(pixels.height()));
        for (int py = pixels.top(); py <= pixels.bottom(); ++py) {
            const double y = (py + 0.5) / scale;
            for (int px = pixels.left(); px <= pixels.right(); ++px) {
                const double x = (px + 0.5) / scale;
                const auto d = std::uint32_t(std::lround(distanceTo(selection, x, y) * kDistanceSteps));
                if (d >= farthest) {
                    strip.cells.push_back(kSkip);
                    continue;
                }
                // Angles in y-up terms, as the gradient turns in the view's coordinates.
                const double turn = fastTurn(centre.y() - y, x - centre.x());
                const auto a = std::uint32_t(turn * kAngles) % kAngles;
                strip.cells.push_back(a << 16 | d);
            }
        }
        strips_.push_back(std::move(strip));
    }
    place(display);
}

QRegion HaloRenderer::band(double reach) const {
    if (!prepared_) return {};
    const QRect outer = selection_.adjusted(-reach, -reach, reach, reach).toAlignedRect() & view_.toAlignedRect();
    // Whole points strictly inside the selection stay out.
    const QRect inner(QPoint(int(std::ceil(selection_.left())) + 1, int(std::ceil(selection_.top())) + 1),
                      QPoint(int(std::floor(selection_.right())) - 2, int(std::floor(selection_.bottom())) - 2));
    return QRegion(outer) - QRegion(inner);
}

void HaloRenderer::place(const QRect& display) {
    band_ = QRegion();
    for (Strip& strip : strips_) {
        strip.visible = strip.pixels & display;
        if (strip.visible.isEmpty()) {
            strip.image = QImage();
            continue;
        }
        if (strip.image.size() != strip.visible.size())
            strip.image = QImage(strip.visible.size(), QImage::Format_ARGB32_Premultiplied);
        strip.image.setDevicePixelRatio(scale_);
        const QRect& v = strip.visible;
        band_ += QRectF(v.left() / scale_, v.top() / scale_, v.width() / scale_, v.height() / scale_).toAlignedRect();
    }
}

void HaloRenderer::render(double startAngle, const HaloGeometry::PulseState& pulse) {
    const int distances = int(std::ceil(HaloGeometry::kReach * kDistanceSteps)) + 1;
    std::vector<std::uint32_t> alpha(static_cast<std::size_t>(distances));
    for (int i = 0; i < distances; ++i)
        alpha[std::size_t(i)] =
            std::uint32_t(std::lround(HaloGeometry::alphaAt(double(i) / kDistanceSteps, pulse, 1 / scale_) * 255));
    std::array<QRgb, kAngles> colour;
    for (int i = 0; i < kAngles; ++i)
        colour[std::size_t(i)] = HaloGeometry::colorAt((i + 0.5) * 2 * M_PI / kAngles, startAngle).rgb();

    for (Strip& strip : strips_) {
        if (strip.visible.isEmpty()) continue;
        const int stride = strip.pixels.width();
        const int skipX = strip.visible.left() - strip.pixels.left();
        const int skipY = strip.visible.top() - strip.pixels.top();
        for (int y = 0; y < strip.visible.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(strip.image.scanLine(y));
            const std::uint32_t* cell =
                strip.cells.data() + std::size_t(y + skipY) * std::size_t(stride) + std::size_t(skipX);
            for (int x = 0; x < strip.visible.width(); ++x, ++cell) {
                if (*cell == kSkip) {
                    out[x] = 0;
                    continue;
                }
                const std::uint32_t a = alpha[*cell & 0xFFFF];
                const QRgb c = colour[*cell >> 16];
                // Premultiplied: each component times alpha / 255, rounded.
                auto times = [a](std::uint32_t v) { return (v * a + 128 + ((v * a + 128) >> 8)) >> 8; };
                out[x] = a << 24 | times(std::uint32_t(qRed(c))) << 16 | times(std::uint32_t(qGreen(c))) << 8
                         | times(std::uint32_t(qBlue(c)));
            }
        }
    }
}

void HaloRenderer::paint(QPainter& p, const QRegion& area) const {
    for (const Strip& strip : strips_) {
        if (strip.visible.isEmpty()) continue;
        const QRect& v = strip.visible;
        const QRectF target(v.left() / scale_, v.top() / scale_, v.width() / scale_, v.height() / scale_);
        if (!area.intersects(target.toAlignedRect())) continue;
        p.drawImage(target.topLeft(), strip.image);
    }
}
