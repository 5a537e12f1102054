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

}  // namespace

void HaloRenderer::prepare(const QRectF& selection, const QSizeF& view, double scale) {
    strips_.clear();
    band_ = QRegion();
    scale_ = scale;
    const QRect display(0, 0, int(std::ceil(view.width() * scale)), int(std::ceil(view.height() * scale)));
    // The pixels whose centres lie inside the selection are never painted.
    const QRect inner(
        QPoint(int(std::ceil(selection.left() * scale - 0.5)), int(std::ceil(selection.top() * scale - 0.5))),
        QPoint(int(std::floor(selection.right() * scale - 0.5)), int(std::floor(selection.bottom() * scale - 0.5))));
    const int reach = int(std::ceil(HaloGeometry::kReach * scale));
    const QRect outer = inner.adjusted(-reach, -reach, reach, reach) & display;
    if (outer.isEmpty()) return;

    const QRect pieces[] = {
        QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), inner.top() - 1)),
        QRect(QPoint(outer.left(), inner.bottom() + 1), QPoint(outer.right(), outer.bottom())),
        QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
        QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())),
    };
    const QPointF centre = selection.center();
    const std::uint32_t farthest = std::uint32_t(std::ceil(HaloGeometry::kReach * kDistanceSteps));
    for (const QRect& piece : pieces) {
        const QRect pixels = piece & outer;
        if (pixels.isEmpty()) continue;
        Strip strip{pixels, {}, QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied)};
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
                double angle = std::atan2(centre.y() - y, x - centre.x());
                if (angle < 0) angle += 2 * M_PI;
                const auto a = std::uint32_t(angle / (2 * M_PI) * kAngles) % kAngles;
                strip.cells.push_back(a << 16 | d);
            }
        }
        strip.image.setDevicePixelRatio(scale);
        band_ += QRectF(pixels.left() / scale, pixels.top() / scale, pixels.width() / scale, pixels.height() / scale)
                     .toAlignedRect();
        strips_.push_back(std::move(strip));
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
        const std::uint32_t* cell = strip.cells.data();
        for (int y = 0; y < strip.pixels.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(strip.image.scanLine(y));
            for (int x = 0; x < strip.pixels.width(); ++x, ++cell) {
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
        const QRectF target(strip.pixels.left() / scale_, strip.pixels.top() / scale_, strip.pixels.width() / scale_,
                            strip.pixels.height() / scale_);
        if (!area.intersects(target.toAlignedRect())) continue;
        p.drawImage(target.topLeft(), strip.image);
    }
}
