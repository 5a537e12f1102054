#include "editor/Backdrop.h"

#include "editor/SelectionChrome.h"
#include "editor/ViewCoordinates.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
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
