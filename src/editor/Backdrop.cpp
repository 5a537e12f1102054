#include "editor/Backdrop.h"

#include "editor/ScrimBand.h"
#include "editor/SelectionChrome.h"
#include "editor/ViewCoordinates.h"
#include "encoding/BandPool.h"
#include "ui/Theme.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

ScrimBytes scrimBytes(bool opaque) { return ScrimBytes(qPremultiply(Theme::scrim().rgba()), opaque); }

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
                scrim.dim(in + y * fromStride, out + y * toStride, rowBytes);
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
    // A widget's repaint clips to the whole area being repainted, often several rectangles (the
    // band around a selection); what counts is the part of it within the painter's own clip, which
    // the editor sets to one of those rectangles.
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        const QRegion open = system & allowed;
        if (open.rectCount() > 1) return std::nullopt;
        allowed = open.boundingRect();
    }
    return DirectTarget{image, QPoint(int(std::lround(t.dx())), int(std::lround(t.dy()))), allowed};
}

}  // namespace

ScrimBytes::ScrimBytes(QRgb premultipliedTint, bool opaque) : keep(std::uint16_t(255 - qAlpha(premultipliedTint))) {
    for (std::size_t j = 0; j < 16; ++j) {
        const int shift = int(j % 4) * 8;  // B, G, R, A in memory
        tint[j] = std::uint8_t(premultipliedTint >> shift);
        set[j] = opaque && shift == 24 ? 0xff : 0;
    }
}

// t × 257 >> 16 equals (t + (t >> 8)) >> 8 for every 16-bit t (the fraction t / 256 dropped on the
// left never carries past a multiple of 256), so one high multiply divides by 255 as Qt does.
void ScrimBytes::dim(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes) const {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(std::int16_t(keep));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i by255 = _mm_set1_epi16(257);
    const __m128i add = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tint.data()));
    const __m128i force = _mm_loadu_si128(reinterpret_cast<const __m128i*>(set.data()));
    auto scale = [&](__m128i wide) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(wide, factor), half), by255);
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i kept = _mm_packus_epi16(scale(_mm_unpacklo_epi8(v, zero)), scale(_mm_unpackhi_epi8(v, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_add_epi8(kept, add), force));
    }
#endif
    for (; i < bytes; ++i) {
        const auto t = std::uint16_t(in[i] * keep + 128);
        out[i] = std::uint8_t(std::uint8_t(tint[i % 16] + ((t + (t >> 8)) >> 8)) | set[i % 16]);
    }
}

DrawingCache prepareDrawing(const QImage& capture, double scale) {
    DrawingCache cache;
    cache.scale = scale;
    const bool opaque = capture.format() == QImage::Format_RGB32;
    cache.clear = capture.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    cache.handle = handleSprite(scale);
    return cache;
}

void writeScrim(const QImage& capture, const QRect& from, QImage& target, QPoint to) {
    writePixels(capture, from, target, to, true);
}

void paintBackdrop(QPainter& p, const DrawingCache& cache, const std::optional<QRectF>& selection, const QRectF& dirty,
                   double viewHeight, ScrimBand* band) {
    const QRect image = cache.clear.rect();
    const QRectF bounds(QPointF(0, 0), QSizeF(cache.clear.size()) / cache.scale);
    const QRect area = pixelsOutwards(dirty.isNull() ? bounds : dirty & bounds, cache.scale, viewHeight) & image;
    if (area.isEmpty()) return;
    const QRect selected = selection ? pixelsNearest(*selection, cache.scale, viewHeight) : QRect();
    const QRect inside = selected & area;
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
            if (to.isEmpty()) return;
            const QRect from = to.translated(-direct->offset);
            if (dim && band && !selected.isEmpty()
                && band->write(cache.clear, cache.scale, selected, from, *direct->image, to.topLeft()))
                return;
            writePixels(cache.clear, from, *direct->image, to.topLeft(), dim);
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
