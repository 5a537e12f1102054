#include "editor/SelectionChrome.h"

#include "editor/Backdrop.h"
#include "editor/Badges.h"
#include "editor/DrawingHelpers.h"
#include "editor/SelectionGeometry.h"
#include "ui/Theme.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace DrawingHelpers;

namespace {

// The handle disc's shadow: black at this alpha, blurred by this radius, this far below the disc.
constexpr double handleShadowAlpha = 0.45;
constexpr double handleShadowBlur = 3.0;
constexpr double handleShadowDrop = 1.0;
// The handle sprite reaches this far around the handle square (blur and drop of the shadow).
constexpr double handleSpriteMargin = handleShadowBlur + handleShadowDrop + 1.0;
constexpr double handleSpriteSide = 2 * SelectionGeometry::handleRadius + 2 * handleSpriteMargin;

const QColor& rimColor() {
    static const QColor c = QColor::fromRgbF(0, 0, 0, 0.35f);
    return c;
}

// A Gaussian blur of the alpha channel of a premultiplied black image (the shadow's shape), with
// the blur radius taken as two standard deviations, the way shadow blur radii are usually read.
void blurAlpha(QImage& image, double radius) {
    const double sigma = radius / 2;
    const int reach = int(std::ceil(3 * sigma));
    std::vector<double> kernel(std::size_t(2 * reach + 1));
    double total = 0;
    const auto weight = [&kernel, reach](int k) -> double& {
        const int index = k + reach;
        return kernel[std::size_t(index)];
    };
    for (int k = -reach; k <= reach; ++k) total += weight(k) = std::exp(-k * k / (2 * sigma * sigma));
    for (double& w : kernel) w /= total;
    const int width = image.width(), height = image.height();
    const auto at = [width](int x, int y) { return std::size_t(y) * std::size_t(width) + std::size_t(x); };
    std::vector<double> alpha(at(0, height)), pass(alpha.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) alpha[at(x, y)] = qAlpha(image.pixel(x, y));
    auto sample = [&](const std::vector<double>& from, int x, int y) {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0 : from[at(x, y)];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = -reach; k <= reach; ++k) sum += weight(k) * sample(alpha, x + k, y);
            pass[at(x, y)] = sum;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = -reach; k <= reach; ++k) sum += weight(k) * sample(pass, x, y + k);
            image.setPixel(x, y, qRgba(0, 0, 0, std::clamp(int(std::lround(sum)), 0, 255)));
        }
}

// The fallback outline's dashes, in points along the outline.
constexpr double outlineDash = 4;
constexpr double outlineGap = 3;

// The hairline is translucent: drawn as four bands that do not overlap at the corners, each an
// image of one pixel of the rim colour stretched over it. Qt blends an image over a tall, thin
// area many times faster than a translucent fill of the same area.
std::array<QRectF, 4> hairlineBands(const QRectF& s) {
    const double inner = std::max(s.height() - 2, 0.0);
    return {{QRectF(s.x(), s.y(), s.width(), 1), QRectF(s.x(), s.bottom() - 1, s.width(), 1),
             QRectF(s.x(), s.y() + 1, 1, inner), QRectF(s.right() - 1, s.y() + 1, 1, inner)}};
}

const QImage& hairlineDot() {
    static const QImage dot = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(rimColor());
        return image;
    }();
    return dot;
}

}  // namespace

// One handle: the white disc inscribed in the handle square, its soft shadow and its rim, drawn
// y-down around the sprite's centre at the display's pixel density.
QImage handleSprite(double scale) {
    const int side = int(std::ceil(handleSpriteSide * scale));
    const double radius = SelectionGeometry::handleRadius;
    const QPointF centre(handleSpriteSide / 2, handleSpriteSide / 2);

    QImage shadow(side, side, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, float(handleShadowAlpha)));
        p.drawEllipse(centre + QPointF(0, handleShadowDrop), radius, radius);
    }
    blurAlpha(shadow, handleShadowBlur * scale);

    QImage sprite = shadow;
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(centre, radius, radius);
        p.setPen(QPen(rimColor(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, radius - 0.5, radius - 0.5);
    }
    sprite.setDevicePixelRatio(scale);
    return sprite;
}

std::vector<QRectF> dashRects(const QRectF& outline, double on, double off) {
    // The outline's path runs from its corner at (x, y) along y first, as a rectangle path does,
    // and the dash pattern runs on around the corners. A dash that reaches a corner is extended by
    // half the line width there, covering the mitre join.
    struct Edge {
        QPointF from;
        QPointF direction;
        double length;
    };
    const double w = outline.width(), h = outline.height();
    const std::array<Edge, 4> edges{{{outline.topLeft(), {1, 0}, w},
                                     {QPointF(outline.right(), outline.y()), {0, 1}, h},
                                     {outline.bottomRight(), {-1, 0}, w},
                                     {QPointF(outline.x(), outline.bottom()), {0, -1}, h}}};
    std::vector<QRectF> dashes;
    const double period = on + off;
    double start = 0;
    for (const Edge& e : edges) {
        for (double d = std::floor(start / period) * period; d < start + e.length; d += period) {
            if (d + on <= start) continue;
            const bool fromCorner = d <= start, toCorner = d + on >= start + e.length;
            const double a = fromCorner ? -0.5 : d - start;
            const double b = toCorner ? e.length + 0.5 : d + on - start;
            const QPointF p = e.from + a * e.direction, q = e.from + b * e.direction;
            const QPointF across(e.direction.y() * 0.5, e.direction.x() * 0.5);
            dashes.push_back(QRectF(p - across, q + across).normalized());
        }
        start += e.length;
    }
    return dashes;
}

void paintSelectionChrome(QPainter& p, const DrawingCache& cache, const ChromeState& state, const QRectF& dirty) {
    const QRectF& s = state.selection;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);

    // Hairline and fallback outline lie within 1.5 points of the edge.
    const QRectF edgeInner = grown(s, -2);
    const bool edgeDirty = touches(grown(s, 2), dirty) && !(edgeInner.isValid() && edgeInner.contains(dirty));
    if (edgeDirty) {
        for (const QRectF& band : hairlineBands(s)) p.drawImage(band, hairlineDot());
        if (!state.haloVisible)
            for (const QRectF& dash : dashRects(grown(s, 0.5), outlineDash, outlineGap))
                p.fillRect(dash, Theme::selectionBorder());
    }

    const double half = handleSpriteSide / 2;
    for (const QRectF& handle : SelectionGeometry::handleRects(s)) {
        const QPointF c = handle.center();
        if (!touches(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half), dirty)) continue;
        p.save();
        p.translate(c.x() - half, c.y() + half);
        p.scale(1, -1);
        p.drawImage(QPointF(0, 0), cache.handle);
        p.restore();
    }

    paintSizeBadge(p, s, state.scale, state.copied, state.bounds, state.toolbar, dirty);
    p.restore();
}
