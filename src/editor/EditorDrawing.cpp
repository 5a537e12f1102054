#include "editor/EditorDrawing.h"

#include "editor/AnnotationPainter.h"
#include "editor/SelectionGeometry.h"
#include "editor/ViewCoordinates.h"
#include "l10n/L10n.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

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

QRectF grown(const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); }

bool touches(const QRectF& area, const QRectF& dirty) { return dirty.isNull() || area.intersects(dirty); }

// A Gaussian blur of the alpha channel of a premultiplied black image (the shadow's shape), with
// the blur radius taken as two standard deviations, the way shadow blur radii are usually read.
void blurAlpha(QImage& image, double radius) {
    const double sigma = radius / 2;
    const int reach = int(std::ceil(3 * sigma));
    std::vector<double> kernel(std::size_t(2 * reach + 1));
    double total = 0;
    for (int k = -reach; k <= reach; ++k)
        total += kernel[std::size_t(k + reach)] = std::exp(-k * k / (2 * sigma * sigma));
    for (double& w : kernel) w /= total;
    const int width = image.width(), height = image.height();
    std::vector<double> alpha(std::size_t(width * height)), pass(alpha.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) alpha[std::size_t(y * width + x)] = qAlpha(image.pixel(x, y));
    auto sample = [&](const std::vector<double>& from, int x, int y) {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0 : from[std::size_t(y * width + x)];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = -reach; k <= reach; ++k) sum += kernel[std::size_t(k + reach)] * sample(alpha, x + k, y);
            pass[std::size_t(y * width + x)] = sum;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = -reach; k <= reach; ++k) sum += kernel[std::size_t(k + reach)] * sample(pass, x, y + k);
            image.setPixel(x, y, qRgba(0, 0, 0, std::clamp(int(std::lround(sum)), 0, 255)));
        }
}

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

// A view rectangle in capture pixels: outwards to whole pixels for the area to repaint, to the
// nearest pixel edge for the selection (as a fill covers the pixels whose centres it contains).
QRect pixelsOutwards(const QRectF& view, double scale, double viewHeight) {
    const QRectF w = ViewCoordinates::toWidget(view, viewHeight);
    const int left = int(std::floor(w.left() * scale)), top = int(std::floor(w.top() * scale));
    return QRect(QPoint(left, top),
                 QPoint(int(std::ceil(w.right() * scale)) - 1, int(std::ceil(w.bottom() * scale)) - 1));
}
QRect pixelsNearest(const QRectF& view, double scale, double viewHeight) {
    const QRectF w = ViewCoordinates::toWidget(view, viewHeight);
    const int left = int(std::lround(w.left() * scale)), top = int(std::lround(w.top() * scale));
    return QRect(QPoint(left, top),
                 QPoint(int(std::lround(w.right() * scale)) - 1, int(std::lround(w.bottom() * scale)) - 1));
}

void fillRoundedRect(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

void strokeRoundedRect(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.strokePath(path, QPen(color, 1));
}

QFont badgeFont() { return uiFont(11, QFont::Medium); }
QFont hintFont() { return uiFont(13, QFont::Medium); }
QString hintText() { return L10n::t(QString::fromUtf8("Arrastra para seleccionar · Intro copia · Esc sale")); }

// The brand is one line of two runs on a shared baseline. Fonts are made per call: a QFont must
// not outlive the application object, as a function-local static would.
struct BrandRun {
    QString text;
    QFont font;
    QColor color;
};
std::array<BrandRun, 2> brandRuns() {
    QFont name = uiFont(13, QFont::ExtraBold);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    return {{{QStringLiteral("GLIMMERLY"), name, Qt::white},
             {QStringLiteral("  by Norvik"), uiFont(11, QFont::Medium), QColor::fromRgbF(1, 1, 1, 0.7f)}}};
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

namespace {

// The scrim over one row of pixels, byte by byte: premultiplied source-over, result = tint +
// channel × (1 − tint alpha), rounded as Qt rounds. tint and set repeat every pixel (4 bytes);
// set forces the alpha of opaque pixels. Written on blocks of 16 bytes so that the compiler turns
// each block into a few vector instructions.
struct ScrimBytes {
    std::array<std::uint8_t, 16> tint;
    std::array<std::uint8_t, 16> set;
    std::uint16_t keep;
};
void dimRow(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t bytes,
            const ScrimBytes& scrim) {
    const ScrimBytes s = scrim;
    auto dim = [&](std::size_t i, std::size_t j) {
        const auto t = std::uint16_t(in[i + j] * s.keep + 128);
        out[i + j] = std::uint8_t(std::uint8_t(s.tint[j] + ((t + (t >> 8)) >> 8)) | s.set[j]);
    };
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16)
        for (std::size_t j = 0; j < 16; ++j) dim(i, j);
    for (std::size_t j = 0; i + j < bytes; ++j) dim(i, j);
}

// The capture under the scrim. Most of the cost of a new image of a 5K display is the first touch
// of its memory, so the rows are shared among threads.
QImage dimmedCopy(const QImage& clear) {
    QImage out(clear.size(), clear.format());
    if (out.isNull()) return out;
    const QColor& scrim = Theme::scrim();
    const QRgb tint = qPremultiply(scrim.rgba());
    const bool opaque = clear.format() == QImage::Format_RGB32;
    ScrimBytes bytes{};
    bytes.keep = std::uint16_t(255 - scrim.alpha());
    for (std::size_t j = 0; j < 16; ++j) {
        const int shift = int(j % 4) * 8;  // B, G, R, A in memory
        bytes.tint[j] = std::uint8_t(tint >> shift);
        bytes.set[j] = opaque && shift == 24 ? 0xff : 0;
    }
    const std::size_t rowBytes = std::size_t(out.width()) * 4;
    const std::uint8_t* from = clear.constBits();
    std::uint8_t* to = out.bits();
    const auto fromStride = std::size_t(clear.bytesPerLine()), toStride = std::size_t(out.bytesPerLine());
    auto rows = [=, &bytes](int first, int last) {
        for (auto y = std::size_t(first); y < std::size_t(last); ++y)
            dimRow(from + y * fromStride, to + y * toStride, rowBytes, bytes);
    };
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int band = (out.height() + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(rows, std::min(t * band, out.height()), std::min((t + 1) * band, out.height()));
    rows(0, std::min(band, out.height()));
    for (std::thread& w : workers) w.join();
    return out;
}

}  // namespace

DrawingCache prepareDrawing(const QImage& capture, double scale) {
    DrawingCache cache;
    cache.scale = scale;
    const bool opaque = capture.format() == QImage::Format_RGB32;
    cache.clear = capture.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    cache.dimmed = dimmedCopy(cache.clear);
    cache.handle = handleSprite(scale);
    return cache;
}

void paintBackdrop(QPainter& p, const DrawingCache& cache, const std::optional<QRectF>& selection, const QRectF& dirty,
                   double viewHeight) {
    const QRect image = cache.clear.rect();
    const QRectF bounds(QPointF(0, 0), QSizeF(cache.clear.size()) / cache.scale);
    const QRect area = pixelsOutwards(dirty.isNull() ? bounds : dirty & bounds, cache.scale, viewHeight) & image;
    if (area.isEmpty()) return;
    const QRect inside = selection ? pixelsNearest(*selection, cache.scale, viewHeight) & area : QRect();
    const QRegion outside = QRegion(area).subtracted(QRegion(inside));

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.translate(0, viewHeight);
    p.scale(1, -1);
    const double s = cache.scale;
    auto copy = [&](const QImage& from, const QRect& px) {
        p.drawImage(QRectF(px.x() / s, px.y() / s, px.width() / s, px.height() / s), from, QRectF(px));
    };
    for (const QRect& r : outside) copy(cache.dimmed, r);
    if (!inside.isEmpty()) copy(cache.clear, inside);
    p.restore();
}

QString sizeBadgeText(const QRectF& selection, double scale, bool copied) {
    if (copied) return L10n::t(QString::fromUtf8("Copiado ✓"));
    const QSize size = SelectionGeometry::pixelSize(selection, scale);
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

QRectF sizeBadgeArea(const ChromeState& state) {
    const QSizeF text = textSize(sizeBadgeText(state.selection, state.scale, state.copied), badgeFont());
    return SelectionGeometry::sizeBadgeRect(state.selection, text, state.bounds);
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

    const QString text = sizeBadgeText(s, state.scale, state.copied);
    const QFont font = badgeFont();
    const QRectF badge = SelectionGeometry::sizeBadgeRect(s, textSize(text, font), state.bounds);
    if (touches(grown(badge, 1), dirty)) {
        fillRoundedRect(p, badge, badge.height() / 2, Theme::badgeBackground());
        strokeRoundedRect(p, grown(badge, -0.5), badge.height() / 2 - 0.5, Theme::barBorder());
        drawUprightText(p, badge.topLeft() + QPointF(8, 3), text, font, Qt::white);
    }
    p.restore();
}

QRectF hintArea(const QRectF& bounds) {
    const QSizeF t = textSize(hintText(), hintFont());
    const QPointF c = bounds.center();
    return {c.x() - t.width() / 2 - 12, c.y() - t.height() / 2 - 6, t.width() + 24, t.height() + 12};
}

void paintHint(QPainter& p, const QRectF& bounds, const QRectF& dirty) {
    const QRectF badge = hintArea(bounds);
    if (!touches(grown(badge, 1), dirty)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    fillRoundedRect(p, badge, 8, Theme::badgeBackground());
    drawUprightText(p, badge.topLeft() + QPointF(12, 6), hintText(), hintFont(), Qt::white);
    p.restore();
}

namespace {

struct BrandMetrics {
    QSizeF size;
    double descent = 0;
};
BrandMetrics brandMetrics(const std::array<BrandRun, 2>& runs) {
    double width = 0, ascent = 0, descent = 0;
    for (const BrandRun& run : runs) {
        const QFontMetricsF m(run.font);
        width += m.horizontalAdvance(run.text);
        ascent = std::max(ascent, m.ascent());
        descent = std::max(descent, m.descent());
    }
    return {{width, ascent + descent}, descent};
}

}  // namespace

QRectF brandArea(const QRectF& bounds) {
    const QSizeF t = brandMetrics(brandRuns()).size;
    return {bounds.right() - t.width() - 28 - 16, 16, t.width() + 28, t.height() + 8};
}

void paintBrand(QPainter& p, const QRectF& bounds, const QRectF& dirty) {
    const QRectF badge = brandArea(bounds);
    if (!touches(grown(badge, 1), dirty)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    fillRoundedRect(p, badge, badge.height() / 2, Theme::barBackground());
    strokeRoundedRect(p, grown(badge, -0.5), badge.height() / 2, Theme::barBorder());
    const auto runs = brandRuns();
    const double baseline = badge.top() + 4 + brandMetrics(runs).descent;
    double x = badge.left() + 14;
    for (const BrandRun& run : runs) {
        const QFontMetricsF m(run.font);
        drawUprightText(p, QPointF(x, baseline - m.descent()), run.text, run.font, run.color);
        x += m.horizontalAdvance(run.text);
    }
    p.restore();
}
