#include "editor/Backdrop.h"

#include "editor/SelectionChrome.h"
#include "editor/ViewCoordinates.h"
#include "encoding/BandPool.h"
#include "ui/Theme.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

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

ScrimBytes scrimBytes(bool opaque) {
    const QColor& scrim = Theme::scrim();
    const QRgb tint = qPremultiply(scrim.rgba());
    ScrimBytes bytes{};
    bytes.keep = std::uint16_t(255 - scrim.alpha());
    for (std::size_t j = 0; j < 16; ++j) {
        const int shift = int(j % 4) * 8;  // B, G, R, A in memory
        bytes.tint[j] = std::uint8_t(tint >> shift);
        bytes.set[j] = opaque && shift == 24 ? 0xff : 0;
    }
    return bytes;
}

// Below this many bytes one thread copies faster than several start.
constexpr std::size_t parallelFrom = std::size_t(2) << 20;
constexpr int bands = 16;
// Memory bandwidth, not cores, limits a copy: more threads than this gain nothing, and each one the
// pool starts keeps a heap of its own while the agent idles.
constexpr int maxThreads = 8;

// rows(first, last) over [0, count), shared among the encoder's kept threads when there are
// `bytes` to move.
template <typename Rows>
void byBands(int count, std::size_t bytes, const Rows& rows) {
    if (bytes < parallelFrom) {
        rows(0, count);
        return;
    }
    const int band = (count + bands - 1) / bands;
    BandPool::run(
        bands, [&](int i) { rows(std::min(i * band, count), std::min((i + 1) * band, count)); }, maxThreads);
}

// The pixels `from` of the capture, under the scrim or not, written at `to` (its size) in `target`.
void writePixels(const QImage& capture, const QRect& from, QImage& target, const QPoint& to, bool dim) {
    const ScrimBytes scrim = scrimBytes(capture.format() == QImage::Format_RGB32);
    const std::size_t rowBytes = std::size_t(from.width()) * 4;
    const auto fromStride = std::size_t(capture.bytesPerLine()), toStride = std::size_t(target.bytesPerLine());
    const std::uint8_t* in = capture.constBits() + std::size_t(from.y()) * fromStride + std::size_t(from.x()) * 4;
    std::uint8_t* out = target.bits() + std::size_t(to.y()) * toStride + std::size_t(to.x()) * 4;
    byBands(from.height(), rowBytes * std::size_t(from.height()), [=, &scrim](int first, int last) {
        for (auto y = std::size_t(first); y < std::size_t(last); ++y) {
            if (dim)
                dimRow(in + y * fromStride, out + y * toStride, rowBytes, scrim);
            else
                std::memcpy(out + y * toStride, in + y * fromStride, rowBytes);
        }
    });
}

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// The image the painter paints on, and where the capture's pixel (0, 0) lands in it, when the
// painter (set up to draw capture pixels at 1/scale) maps capture pixels one to one onto its
// pixels and the capture's bytes can go there as they are. The area the painter may touch there
// (its clip, in the image's pixels) comes with it.
struct DirectTarget {
    QImage* image = nullptr;
    QPoint offset;
    QRect allowed;
};
std::optional<DirectTarget> directTarget(QPainter& p, const QImage& capture, double scale) {
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p.compositionMode() != QPainter::CompositionMode_Source)
        return std::nullopt;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    const bool fits = image->format() == QImage::Format_ARGB32_Premultiplied
                      || (image->format() == QImage::Format_RGB32 && capture.format() == QImage::Format_RGB32);
    if (!fits) return std::nullopt;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || std::abs(t.m11() / scale - 1) > 1e-9 || std::abs(t.m22() / scale - 1) > 1e-9
        || !whole(t.dx()) || !whole(t.dy()))
        return std::nullopt;
    QRect allowed = image->rect();
    if (p.hasClipping()) {
        const QRectF clip = t.mapRect(p.clipBoundingRect());
        if (!whole(clip.left()) || !whole(clip.top()) || !whole(clip.right()) || !whole(clip.bottom()))
            return std::nullopt;
        // A clip of several rectangles (never set by the editor) is not followed here.
        if (p.clipRegion().rectCount() > 1) return std::nullopt;
        allowed &= clip.toRect();
    }
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() > 1) return std::nullopt;
        allowed &= system.boundingRect();
    }
    return DirectTarget{image, QPoint(int(std::lround(t.dx())), int(std::lround(t.dy()))), allowed};
}

}  // namespace

DrawingCache prepareDrawing(const QImage& capture, double scale) {
    DrawingCache cache;
    cache.scale = scale;
    const bool opaque = capture.format() == QImage::Format_RGB32;
    cache.clear = capture.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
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
    const std::optional<DirectTarget> direct = directTarget(p, cache.clear, s);
    auto put = [&](const QRect& px, bool dim) {
        if (direct) {
            const QRect to = px.translated(direct->offset) & direct->allowed;
            if (!to.isEmpty())
                writePixels(cache.clear, to.translated(-direct->offset), *direct->image, to.topLeft(), dim);
            return;
        }
        const QRectF where(px.x() / s, px.y() / s, px.width() / s, px.height() / s);
        if (!dim) {
            p.drawImage(where, cache.clear, QRectF(px));
            return;
        }
        QImage part(px.size(), cache.clear.format());
        writePixels(cache.clear, px, part, QPoint(0, 0), true);
        p.drawImage(where, part);
    };
    for (const QRect& r : outside) put(r, true);
    if (!inside.isEmpty()) put(inside, false);
    p.restore();
}
