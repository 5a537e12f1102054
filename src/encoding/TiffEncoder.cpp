#include "encoding/TiffEncoder.h"

#include "encoding/BandPool.h"
#include "encoding/PackBits.h"
#include "encoding/RowSource.h"
#include "encoding/TiffDirectory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace TiffEncoder {

namespace {

// Uncompressed bytes per strip: the size libtiff suggests (8 KiB) makes thousands of strips for a
// 4K image, so strips are larger here; each one is a task for the band pool.
constexpr qsizetype stripBytes = 256 * 1024;

enum Tag : std::uint16_t {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    CompressionTag = 259,
    Photometric = 262,
    StripOffsets = 273,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    StripByteCounts = 279,
    XResolution = 282,
    YResolution = 283,
    PlanarConfiguration = 284,
    ResolutionUnit = 296,
    ExtraSamples = 338,
};

constexpr std::uint16_t photometricRgb = 2;
constexpr std::uint16_t planarChunky = 1;
constexpr std::uint16_t unitCentimetre = 3;
constexpr std::uint16_t associatedAlpha = 1;
constexpr std::uint16_t unassociatedAlpha = 2;
constexpr std::uint16_t codeNone = 1;
constexpr std::uint16_t codePackBits = 32773;

using TiffDirectory::Entry;
using enum TiffDirectory::Type;

std::vector<std::uint32_t>& valuesOf(std::vector<Entry>& entries, Tag tag) {
    return std::find_if(entries.begin(), entries.end(), [tag](const Entry& e) { return e.tag == tag; })->values;
}

struct Layout {
    int rowsPerStrip;
    int strips;
};

Layout layoutOf(const RowSource& source) {
    const int rows = int(std::clamp<qsizetype>(stripBytes / source.rowBytes(), 1, source.height()));
    return {rows, (source.height() + rows - 1) / rows};
}

// More than the directory of any image with this many strips takes.
qsizetype directoryBound(int strips) { return 512 + 2 * 4 * qsizetype(strips); }

}  // namespace

bool canEncode(QSize size) {
    if (size.isEmpty()) return false;
    const qsizetype samples = qsizetype(size.width()) * size.height() * 4;
    return samples + samples / 64 + directoryBound(size.height()) < std::numeric_limits<std::uint32_t>::max();
}

bool canEncode(const QImage& image) { return !image.isNull() && canEncode(image.size()); }

std::optional<QByteArray> encode(const QImage& image, Options options) {
    if (!canEncode(image)) return std::nullopt;
    const std::optional<RowSource> source = RowSource::of(image, options.threads);
    if (!source) return std::nullopt;
    return encode(*source, options);
}

std::optional<QByteArray> encode(const RowSource& source, Options options) {
    if (!canEncode(QSize(source.width(), source.height()))) return std::nullopt;
    const Layout layout = layoutOf(source);
    const qsizetype rowBytes = source.rowBytes();
    const auto stripRows = [&](int s) {
        return std::min(layout.rowsPerStrip, source.height() - s * layout.rowsPerStrip);
    };

    // PackBits strips are coded first, each into its own buffer, since their sizes set the offsets.
    std::vector<std::vector<std::uint8_t>> coded;
    if (options.compression == Compression::PackBits) {
        coded.resize(std::size_t(layout.strips));
        BandPool::run(
            layout.strips,
            [&](int s) {
                thread_local std::vector<std::uint8_t> row;
                row.resize(std::size_t(rowBytes));
                auto& out = coded[std::size_t(s)];
                out.reserve(PackBits::worstCase(std::size_t(rowBytes)) * std::size_t(stripRows(s)));
                for (int y = s * layout.rowsPerStrip, end = y + stripRows(s); y < end; ++y) {
                    source.write(y, row.data(), RowSource::Alpha::AsStored);
                    PackBits::appendRow(row.data(), row.size(), out);
                }
            },
            options.threads);
    }
    const auto stripSize = [&](int s) {
        return coded.empty() ? rowBytes * stripRows(s) : qsizetype(coded[std::size_t(s)].size());
    };

    const std::uint32_t channels = std::uint32_t(source.channels());
    // Pixels per centimetre as a rational: dots per metre over 100.
    const auto density = [](int dotsPerMeter) {
        return std::vector<std::uint32_t>{std::uint32_t(dotsPerMeter > 0 ? dotsPerMeter : 2835), 100};
    };
    const std::vector<std::uint32_t> perStrip(std::size_t(layout.strips));
    std::vector<Entry> entries{
        {ImageWidth, Long, {std::uint32_t(source.width())}},
        {ImageLength, Long, {std::uint32_t(source.height())}},
        {BitsPerSample, Short, std::vector<std::uint32_t>(channels, 8)},
        {CompressionTag, Short, {coded.empty() ? codeNone : codePackBits}},
        {Photometric, Short, {photometricRgb}},
        {StripOffsets, Long, perStrip},
        {SamplesPerPixel, Short, {channels}},
        {RowsPerStrip, Long, {std::uint32_t(layout.rowsPerStrip)}},
        {StripByteCounts, Long, perStrip},
        {XResolution, Rational, density(source.dotsPerMeterX())},
        {YResolution, Rational, density(source.dotsPerMeterY())},
        {PlanarConfiguration, Short, {planarChunky}},
        {ResolutionUnit, Short, {unitCentimetre}},
    };
    if (channels == 4)
        entries.push_back({ExtraSamples, Short, {source.premultiplied() ? associatedAlpha : unassociatedAlpha}});

    const qsizetype dataStart = TiffDirectory::size(entries);
    std::vector<std::uint32_t>& offsets = valuesOf(entries, StripOffsets);
    std::vector<std::uint32_t>& counts = valuesOf(entries, StripByteCounts);
    qsizetype end = dataStart;
    for (int s = 0; s < layout.strips; ++s) {
        offsets[std::size_t(s)] = std::uint32_t(end);
        counts[std::size_t(s)] = std::uint32_t(stripSize(s));
        end += stripSize(s);
    }

    QByteArray file(end, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<std::uint8_t*>(file.data());
    std::memset(bytes, 0, std::size_t(dataStart));
    TiffDirectory::write(entries, bytes);
    BandPool::run(
        layout.strips,
        [&](int s) {
            std::uint8_t* at = bytes + offsets[std::size_t(s)];
            if (!coded.empty()) {
                std::memcpy(at, coded[std::size_t(s)].data(), coded[std::size_t(s)].size());
                return;
            }
            for (int y = s * layout.rowsPerStrip, stop = y + stripRows(s); y < stop; ++y, at += rowBytes)
                source.write(y, at, RowSource::Alpha::AsStored);
        },
        options.threads);
    return file;
}

}  // namespace TiffEncoder
