#include "encoding/PngEncoder.h"

#include "encoding/BandPool.h"
#include "encoding/Checksums.h"
#include "encoding/PngFilter.h"
#include "encoding/RowSource.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <limits>
#include <vector>

namespace PngEncoder {

namespace {

// Filtered bytes per band. Large enough that restarting the compressor's history and Huffman
// tables at each band costs well under a percent, small enough that a 4K image makes a few dozen
// bands to spread over the cores.
constexpr qsizetype bandBytes = 512 * 1024;
// Zeros after each band's input for the compressor's reads past its end.
constexpr std::size_t inputTail = 64;

// The zlib header for deflate with a 32 KiB window and the "fastest" level hint (RFC 1950); its
// 16-bit value is a multiple of 31 as the format requires.
constexpr std::array<std::uint8_t, 2> zlibHeader{0x78, 0x01};

constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct Band {
    QByteArray data;          // this band's part of the zlib stream
    std::uint32_t crc = 0;    // of "IDAT" and data
    std::uint32_t adler = 1;  // of the band's filtered bytes
    qsizetype filteredLength = 0;
    bool ok = false;
};

// Per-thread buffers, kept between bands and between images.
struct Scratch {
    std::vector<std::uint8_t> rows;      // the current and the prior unfiltered row
    std::vector<std::uint8_t> filtered;  // the band's filtered bytes
    std::vector<std::uint8_t> trial;     // candidate rows while choosing a filter
    std::vector<std::uint8_t> levelBuffer = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
};

void putBigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = std::uint8_t(value >> 24);
    out[1] = std::uint8_t(value >> 16);
    out[2] = std::uint8_t(value >> 8);
    out[3] = std::uint8_t(value);
}

void filterRow(Filtering filtering, const std::uint8_t* row, const std::uint8_t* prior, qsizetype length, int bpp,
               std::uint8_t* out, std::vector<std::uint8_t>& trial) {
    using PngFilter::Type;
    switch (filtering) {
    case Filtering::Up:
        return PngFilter::apply(Type::Up, row, prior, length, bpp, out);
    case Filtering::Sub:
        return PngFilter::apply(Type::Sub, row, prior, length, bpp, out);
    case Filtering::Paeth:
        return PngFilter::apply(Type::Paeth, row, prior, length, bpp, out);
    case Filtering::Adaptive:
        break;
    }
    trial.resize(std::size_t(length) + 1);
    PngFilter::apply(Type::Up, row, prior, length, bpp, out);
    std::uint64_t best = PngFilter::cost(out + 1, length);
    for (Type candidate : {Type::Sub, Type::Paeth}) {
        PngFilter::apply(candidate, row, prior, length, bpp, trial.data());
        const std::uint64_t c = PngFilter::cost(trial.data() + 1, length);
        if (c < best) {
            best = c;
            std::memcpy(out, trial.data(), std::size_t(length) + 1);
        }
    }
}

// Raw deflate of the band's filtered bytes, appended to band.data: a sync flush closes every band
// but the last, which closes the stream.
bool deflateInto(Band& band, Scratch& scratch, bool last) {
    // Every band starts from the same state whichever thread compresses it: no field left from the
    // stack, and the level buffer (the match finder's hash table and token space) as a new thread
    // has it, so that the bytes of an image never depend on the threads.
    isal_zstream stream{};
    isal_deflate_init(&stream);
    std::fill(scratch.levelBuffer.begin(), scratch.levelBuffer.end(), std::uint8_t(0));
    stream.level = 1;
    stream.level_buf = scratch.levelBuffer.data();
    stream.level_buf_size = std::uint32_t(scratch.levelBuffer.size());
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.end_of_stream = last ? 1 : 0;
    stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
    stream.next_in = scratch.filtered.data();
    stream.avail_in = std::uint32_t(band.filteredLength);

    // Room for the worst case, stored blocks, so that the buffer rarely grows; the pages past what
    // is written are never touched.
    qsizetype written = band.data.size();
    band.data.resize(written + band.filteredLength + band.filteredLength / 64 + 1024);
    for (;;) {
        stream.next_out = reinterpret_cast<std::uint8_t*>(band.data.data()) + written;
        stream.avail_out = std::uint32_t(band.data.size() - written);
        if (isal_deflate(&stream) != COMP_OK) return false;
        written = band.data.size() - stream.avail_out;
        const bool finished =
            last ? stream.internal_state.state == ZSTATE_END : stream.avail_in == 0 && stream.avail_out > 0;
        if (finished) break;
        band.data.resize(band.data.size() * 2);
    }
    band.data.resize(written);
    return true;
}

void encodeBand(const RowSource& source, Filtering filtering, int firstRow, int endRow, bool first, bool last,
                Band& band) {
    thread_local Scratch scratch;
    const qsizetype rowBytes = source.rowBytes();
    const int bpp = source.channels();
    band.filteredLength = qsizetype(endRow - firstRow) * (rowBytes + 1);
    scratch.rows.assign(std::size_t(rowBytes) * 2, 0);
    // The compressor's vector loads may look a little past the end of its input. What they find
    // there must not be what an earlier band left in this thread's buffer, or the bytes of an image
    // would depend on which thread compressed which band: the buffer ends in zeros.
    scratch.filtered.resize(std::size_t(band.filteredLength) + inputTail);
    std::fill(scratch.filtered.begin() + std::ptrdiff_t(band.filteredLength), scratch.filtered.end(), 0);
    std::uint8_t* row = scratch.rows.data();
    std::uint8_t* prior = row + rowBytes;
    if (firstRow > 0) source.write(firstRow - 1, prior);
    std::uint8_t* out = scratch.filtered.data();
    for (int y = firstRow; y < endRow; ++y, out += rowBytes + 1) {
        source.write(y, row);
        filterRow(filtering, row, prior, rowBytes, bpp, out, scratch.trial);
        std::swap(row, prior);
    }
    band.adler = Checksums::adler32(1, scratch.filtered.data(), std::size_t(band.filteredLength));

    if (first) band.data.append(reinterpret_cast<const char*>(zlibHeader.data()), zlibHeader.size());
    if (!deflateInto(band, scratch, last)) return;
    band.crc = Checksums::crc32(0, "IDAT", 4);
    band.crc = Checksums::crc32(band.crc, band.data.constData(), std::size_t(band.data.size()));
    band.ok = true;
}

class ChunkWriter {
public:
    explicit ChunkWriter(qsizetype capacity) { bytes_.reserve(capacity); }

    void raw(const void* data, qsizetype length) { bytes_.append(static_cast<const char*>(data), length); }
    void u32(std::uint32_t value) {
        std::array<std::uint8_t, 4> b;
        putBigEndian(b.data(), value);
        raw(b.data(), 4);
    }
    // A chunk of the given type and body, with its length and CRC.
    void chunk(const char* type, const std::uint8_t* body, qsizetype length) {
        u32(std::uint32_t(length));
        raw(type, 4);
        raw(body, length);
        u32(Checksums::crc32(Checksums::crc32(0, type, 4), body, std::size_t(length)));
    }
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

}  // namespace

bool canEncode(QSize size) {
    return !size.isEmpty() && qint64(size.width()) * 4 + 1 <= qint64(std::numeric_limits<std::uint32_t>::max());
}

std::optional<QByteArray> encode(const QImage& image, Options options) {
    const std::optional<RowSource> source = RowSource::of(image, options.threads);
    if (!source) return std::nullopt;
    return encode(*source, options);
}

std::optional<QByteArray> encode(const RowSource& source, Options options) {
    const int height = source.height();
    const int rowsPerBand = int(std::max<qsizetype>(1, bandBytes / (source.rowBytes() + 1)));
    const int bandCount = (height + rowsPerBand - 1) / rowsPerBand;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    BandPool::run(
        bandCount,
        [&](int b) {
            const int firstRow = b * rowsPerBand;
            encodeBand(source, options.filtering, firstRow, std::min(height, firstRow + rowsPerBand), b == 0,
                       b == bandCount - 1, bands[std::size_t(b)]);
        },
        options.threads);

    std::uint32_t adler = 1;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        if (!bands[b].ok) return std::nullopt;
        adler = b == 0 ? bands[b].adler : Checksums::adler32Combine(adler, bands[b].adler, bands[b].filteredLength);
    }

    Band& lastBand = bands.back();
    std::array<std::uint8_t, 4> trailer;
    putBigEndian(trailer.data(), adler);
    lastBand.data.append(reinterpret_cast<const char*>(trailer.data()), trailer.size());
    lastBand.crc = Checksums::crc32(lastBand.crc, trailer.data(), trailer.size());

    ChunkWriter png(64);
    png.raw(signature.data(), signature.size());
    std::array<std::uint8_t, 13> header{};
    putBigEndian(header.data(), std::uint32_t(source.width()));
    putBigEndian(header.data() + 4, std::uint32_t(height));
    header[8] = 8;                               // bits per sample
    header[9] = source.channels() == 4 ? 6 : 2;  // colour type: RGBA or RGB
    png.chunk("IHDR", header.data(), header.size());
    if (source.dotsPerMeterX() > 0 && source.dotsPerMeterY() > 0) {
        std::array<std::uint8_t, 9> density{};
        putBigEndian(density.data(), std::uint32_t(source.dotsPerMeterX()));
        putBigEndian(density.data() + 4, std::uint32_t(source.dotsPerMeterY()));
        density[8] = 1;  // the unit is the metre
        png.chunk("pHYs", density.data(), density.size());
    }
    png.chunk("IEND", nullptr, 0);
    const QByteArray frame = png.take();

    // The bands go into place between the header and IEND, each copied by a band thread: the
    // output is new memory, and the first touch of its pages is most of the cost of filling it.
    constexpr qsizetype iendLength = 12;
    std::vector<qsizetype> at(bands.size());
    qsizetype size = frame.size() - iendLength;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        at[b] = size;
        size += 12 + bands[b].data.size();
    }
    QByteArray out(size + iendLength, Qt::Uninitialized);
    char* bytes = out.data();
    std::memcpy(bytes, frame.constData(), std::size_t(frame.size() - iendLength));
    std::memcpy(bytes + size, frame.constData() + frame.size() - iendLength, iendLength);
    BandPool::run(
        bandCount,
        [&](int b) {
            const Band& band = bands[std::size_t(b)];
            auto* chunk = reinterpret_cast<std::uint8_t*>(bytes + at[std::size_t(b)]);
            putBigEndian(chunk, std::uint32_t(band.data.size()));
            constexpr std::array<std::uint8_t, 4> type{'I', 'D', 'A', 'T'};
            std::copy(type.begin(), type.end(), chunk + 4);
            std::memcpy(chunk + 8, band.data.constData(), std::size_t(band.data.size()));
            putBigEndian(chunk + 8 + band.data.size(), band.crc);
        },
        options.threads);
    return out;
}

}  // namespace PngEncoder
