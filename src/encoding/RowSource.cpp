#include "encoding/RowSource.h"

#include "encoding/BandPool.h"

#include <atomic>
#include <cstring>
#include <limits>

namespace {

// Rows scanned per task when looking for translucent pixels.
constexpr int scanBandRows = 64;

bool rowOpaque(const QRgb* row, int width) {
    QRgb all = 0xff000000u;
    for (int x = 0; x < width; ++x) all &= row[x];
    return qAlpha(all) == 255;
}

bool opaque(const QImage& image, int threads) {
    if (image.format() == QImage::Format_RGB32) return true;
    const int bands = (image.height() + scanBandRows - 1) / scanBandRows;
    std::atomic<bool> seenTranslucent{false};
    BandPool::run(
        bands,
        [&](int band) {
            const int end = std::min(image.height(), (band + 1) * scanBandRows);
            for (int y = band * scanBandRows; y < end && !seenTranslucent.load(std::memory_order_relaxed); ++y)
                if (!rowOpaque(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width()))
                    seenTranslucent = true;
        },
        threads);
    return !seenTranslucent;
}

QImage inDirectFormat(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

}  // namespace

RowSource::RowSource(QSize size, QSize dotsPerMeter, QImage image, std::vector<Patch> patches, int channels)
    : size_(size), dotsPerMeter_(dotsPerMeter), image_(std::move(image)), patches_(std::move(patches)),
      channels_(channels), premultiplied_(channels == 4 && image_.format() == QImage::Format_ARGB32_Premultiplied) {}

std::optional<RowSource> RowSource::of(const QImage& image, int threads) { return of(image, {}, threads); }

std::optional<RowSource> RowSource::of(const QImage& image, std::vector<Patch> patches, int threads) {
    if (image.isNull()) return std::nullopt;
    QImage direct = inDirectFormat(image);
    if (direct.isNull()) return std::nullopt;
    const QSize size = direct.size();
    const QSize density(direct.dotsPerMeterX(), direct.dotsPerMeterY());
    return under(size, density, std::move(direct), std::move(patches), threads);
}

std::optional<RowSource> RowSource::of(QSize size, QSize dotsPerMeter, std::vector<Patch> patches, int threads) {
    return under(size, dotsPerMeter, {}, std::move(patches), threads);
}

std::optional<RowSource> RowSource::under(QSize size, QSize dotsPerMeter, QImage image, std::vector<Patch> patches,
                                          int threads) {
    // One filtered row must fit the compressor's 32-bit input count.
    if (size.isEmpty() || qint64(size.width()) * 4 + 1 > qint64(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    const QImage::Format format = image.isNull() ? QImage::Format_RGB32 : image.format();
    bool allOpaque = image.isNull() || opaque(image, threads);
    const QRect whole(QPoint(), size);
    for (std::size_t i = 0; i < patches.size(); ++i) {
        Patch& patch = patches[i];
        const QRect area(patch.at, patch.pixels.size());
        if (patch.pixels.isNull() || !whole.contains(area)) return std::nullopt;
        for (std::size_t j = 0; j < i; ++j)
            if (area.intersects(QRect(patches[j].at, patches[j].pixels.size()))) return std::nullopt;
        if (patch.pixels.format() != format) patch.pixels = patch.pixels.convertToFormat(format);
        if (patch.pixels.isNull()) return std::nullopt;
        allOpaque = allOpaque && opaque(patch.pixels, threads);
    }
    return RowSource(size, dotsPerMeter, std::move(image), std::move(patches), allOpaque ? 3 : 4);
}

void RowSource::write(int y, std::uint8_t* out, Alpha alpha) const {
    // Black is zero in every sample of an opaque row, the only kind a black picture has.
    if (image_.isNull())
        std::memset(out, 0, std::size_t(rowBytes()));
    else
        writePixels(reinterpret_cast<const QRgb*>(image_.constScanLine(y)), width(), out, alpha);
    for (const Patch& patch : patches_) {
        const int row = y - patch.at.y();
        if (row < 0 || row >= patch.pixels.height()) continue;
        writePixels(reinterpret_cast<const QRgb*>(patch.pixels.constScanLine(row)), patch.pixels.width(),
                    out + qsizetype(patch.at.x()) * channels_, alpha);
    }
}

void RowSource::writePixels(const QRgb* row, int count, std::uint8_t* out, Alpha alpha) const {
    if (channels_ == 3) {
        for (int x = 0; x < count; ++x, out += 3) {
            const QRgb p = row[x];
            out[0] = std::uint8_t(p >> 16);
            out[1] = std::uint8_t(p >> 8);
            out[2] = std::uint8_t(p);
        }
        return;
    }
    const bool divide = premultiplied_ && alpha == Alpha::Straight;
    for (int x = 0; x < count; ++x, out += 4) {
        const QRgb p = divide ? qUnpremultiply(row[x]) : row[x];
        out[0] = std::uint8_t(p >> 16);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p);
        out[3] = std::uint8_t(p >> 24);
    }
}
