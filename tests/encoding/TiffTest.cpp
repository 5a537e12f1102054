#include "Images.h"
#include "encoding/PackBits.h"
#include "encoding/TiffEncoder.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// PackBits decoding, written here from the format's definition.
std::optional<Bytes> unpackBits(const std::uint8_t* p, std::size_t length) {
    Bytes out;
    const std::uint8_t* end = p + length;
    while (p < end) {
        const int n = std::int8_t(*p++);
        if (n >= 0) {
            if (end - p < n + 1) return std::nullopt;
            out.insert(out.end(), p, p + n + 1);
            p += n + 1;
        } else if (n != -128) {
            if (p == end) return std::nullopt;
            out.insert(out.end(), std::size_t(1 - n), *p++);
        }
    }
    return out;
}

// What this test's own baseline TIFF reader found: the directory's values by tag, and the image.
struct Tiff {
    std::map<std::uint16_t, std::vector<std::uint32_t>> tags;
    QImage image;
};

std::uint32_t tag(const Tiff& t, std::uint16_t id) {
    const auto it = t.tags.find(id);
    return it == t.tags.end() || it->second.empty() ? 0 : it->second.front();
}

// Reads a little-endian, chunky, 8-bit RGB(A) TIFF in strips, uncompressed or PackBits; fails the
// test on anything else or on any offset outside the file.
std::optional<Tiff> readTiff(const QByteArray& file) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.constData());
    const auto size = std::size_t(file.size());
    const auto u16 = [&](std::size_t at) { return qFromLittleEndian<quint16>(data + at); };
    const auto u32 = [&](std::size_t at) { return qFromLittleEndian<quint32>(data + at); };
    if (size < 8 || u16(0) != 0x4949 || u16(2) != 42) return std::nullopt;
    Tiff tiff;
    const std::size_t ifd = u32(4);
    if (ifd + 2 > size) return std::nullopt;
    const int entries = u16(ifd);
    if (ifd + 2 + std::size_t(entries) * 12 + 4 > size || u32(ifd + 2 + std::size_t(entries) * 12) != 0)
        return std::nullopt;
    int lastTag = -1;
    for (int e = 0; e < entries; ++e) {
        const std::size_t at = ifd + 2 + std::size_t(e) * 12;
        const std::uint16_t id = u16(at), type = u16(at + 2);
        const std::uint32_t count = u32(at + 4);
        EXPECT_GT(int(id), lastTag) << "tags must be in ascending order";
        lastTag = id;
        const std::size_t unit = type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 0;
        if (unit == 0) return std::nullopt;
        const std::size_t bytes = unit * count;
        const std::size_t from = bytes <= 4 ? at + 8 : u32(at + 8);
        if (from + bytes > size) return std::nullopt;
        auto& values = tiff.tags[id];
        for (std::uint32_t i = 0; i < count; ++i) {
            if (type == 3)
                values.push_back(u16(from + 2 * i));
            else if (type == 4)
                values.push_back(u32(from + 4 * i));
            else
                values.insert(values.end(), {u32(from + 8 * i), u32(from + 8 * i + 4)});
        }
    }
    const std::uint32_t width = tag(tiff, 256), height = tag(tiff, 257), channels = tag(tiff, 277);
    const std::uint32_t compression = tag(tiff, 259), rowsPerStrip = tag(tiff, 278);
    if (width == 0 || height == 0 || (channels != 3 && channels != 4) || tag(tiff, 262) != 2 || tag(tiff, 284) != 1
        || tiff.tags[258] != std::vector<std::uint32_t>(channels, 8) || rowsPerStrip == 0)
        return std::nullopt;
    const auto& offsets = tiff.tags[273];
    const auto& counts = tiff.tags[279];
    if (offsets.size() != (height + rowsPerStrip - 1) / rowsPerStrip || counts.size() != offsets.size())
        return std::nullopt;
    const std::size_t rowBytes = std::size_t(width) * channels;
    Bytes samples;
    for (std::size_t s = 0; s < offsets.size(); ++s) {
        if (std::size_t(offsets[s]) + counts[s] > size) return std::nullopt;
        const std::size_t rows = std::min<std::size_t>(rowsPerStrip, height - s * rowsPerStrip);
        std::optional<Bytes> strip;
        if (compression == 1)
            strip = Bytes(data + offsets[s], data + offsets[s] + counts[s]);
        else if (compression == 32773)
            strip = unpackBits(data + offsets[s], counts[s]);
        if (!strip || strip->size() != rows * rowBytes) return std::nullopt;
        samples.insert(samples.end(), strip->begin(), strip->end());
    }
    const std::uint32_t extra = tag(tiff, 338);
    if (channels == 4 && extra != 1 && extra != 2) return std::nullopt;
    tiff.image = QImage(int(width), int(height),
                        channels == 3 ? QImage::Format_RGB32
                        : extra == 1  ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_ARGB32);
    for (std::uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(tiff.image.scanLine(int(y)));
        const std::uint8_t* p = samples.data() + y * rowBytes;
        for (std::uint32_t x = 0; x < width; ++x, p += channels)
            row[x] = qRgba(p[0], p[1], p[2], channels == 4 ? p[3] : 255);
    }
    return tiff;
}

QByteArray encoded(const QImage& image, TiffEncoder::Compression compression) {
    const std::optional<QByteArray> tiff = TiffEncoder::encode(image, {0, compression});
    EXPECT_TRUE(tiff.has_value());
    return tiff.value_or(QByteArray());
}

struct TiffCase {
    int width, height;
    QImage::Format format;
    bool translucent;
    TiffEncoder::Compression compression;
};

class TiffRoundTripTest : public ::testing::TestWithParam<TiffCase> {};

constexpr auto none = TiffEncoder::Compression::None;
constexpr auto packBits = TiffEncoder::Compression::PackBits;

}  // namespace

TEST_P(TiffRoundTripTest, HoldsThePixelsWithTheRightAlpha) {
    const TiffCase c = GetParam();
    QImage image = testPicture(c.width, c.height, c.format, c.translucent);
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(2835);
    const std::optional<Tiff> tiff = readTiff(encoded(image, c.compression));
    ASSERT_TRUE(tiff.has_value());
    EXPECT_EQ(tag(*tiff, 259), c.compression == none ? 1u : 32773u);
    EXPECT_EQ(tag(*tiff, 277), c.translucent ? 4u : 3u);
    if (c.translucent) {
        EXPECT_EQ(tag(*tiff, 338), c.format == QImage::Format_ARGB32_Premultiplied ? 1u : 2u)
            << "associated alpha exactly when the colour is premultiplied";
    }
    EXPECT_EQ(tiff->tags.at(282), (std::vector<std::uint32_t>{5669, 100}));
    EXPECT_EQ(tiff->tags.at(283), (std::vector<std::uint32_t>{2835, 100}));
    EXPECT_EQ(tag(*tiff, 296), 3u);
    EXPECT_EQ(straight(tiff->image), straight(image));
}

INSTANTIATE_TEST_SUITE_P(Shapes, TiffRoundTripTest,
                         ::testing::Values(TiffCase{1, 1, QImage::Format_RGB32, false, packBits},
                                           TiffCase{1, 1, QImage::Format_ARGB32, true, none},
                                           TiffCase{3, 5, QImage::Format_ARGB32_Premultiplied, true, packBits},
                                           TiffCase{3, 5, QImage::Format_ARGB32_Premultiplied, false, none},
                                           TiffCase{2, 700, QImage::Format_RGB888, false, packBits},
                                           TiffCase{4097, 91, QImage::Format_ARGB32, true, packBits},
                                           TiffCase{4097, 91, QImage::Format_RGB32, false, none},
                                           TiffCase{1201, 257, QImage::Format_ARGB32_Premultiplied, true, none},
                                           TiffCase{3840, 2160, QImage::Format_ARGB32_Premultiplied, false, packBits}));

TEST(TiffEncoderTest, LibtiffReadsEveryStrip) {
    for (const QImage& image : {testPicture(3000, 200, QImage::Format_RGB32, false),
                                testPicture(1201, 257, QImage::Format_ARGB32_Premultiplied, true),
                                testPicture(1201, 257, QImage::Format_ARGB32, true)}) {
        for (auto compression : {none, packBits}) {
            // -D reads and decodes every strip; libtiff reports any fault in the file as an error.
            const auto result =
                runTool(QStringLiteral("tiffinfo"), {QStringLiteral("-D")}, encoded(image, compression), ".tif");
            if (!result) GTEST_FAIL() << "tiffinfo is not installed (Debian package libtiff-tools)";
            EXPECT_EQ(result->exitCode, 0) << result->output.toStdString();
            EXPECT_FALSE(result->output.contains(QStringLiteral("rror"))) << result->output.toStdString();
            EXPECT_FALSE(result->output.contains(QStringLiteral("arning"))) << result->output.toStdString();
        }
    }
}

TEST(TiffEncoderTest, NullImageGivesNothing) {
    EXPECT_FALSE(TiffEncoder::canEncode(QImage()));
    EXPECT_FALSE(TiffEncoder::encode(QImage()).has_value());
}

TEST(PackBitsTest, CodesRunsAndLiteralsWithinTheWorstCase) {
    const auto repeat = [](std::size_t n, std::uint8_t b) { return Bytes(n, b); };
    Bytes mixed{1, 2, 3};
    mixed.insert(mixed.end(), 200, 9);
    mixed.insert(mixed.end(), {4, 4, 5, 6, 6, 6, 7});
    Bytes noise(1000);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = std::uint8_t(i * 7 + i / 3);
    struct Case {
        Bytes row;
        std::optional<Bytes> coding;
    };
    const std::vector<Case> cases{
        {{}, Bytes{}},
        {{42}, Bytes{0, 42}},
        {{1, 1}, Bytes{0xff, 1}},
        {repeat(128, 0xaa), Bytes{0x81, 0xaa}},
        {repeat(129, 0xaa), Bytes{0x81, 0xaa, 0, 0xaa}},
        {{1, 2, 2, 2, 3}, Bytes{0, 1, 0xfe, 2, 0, 3}},
        {mixed, std::nullopt},
        {noise, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.size());
        Bytes out;
        PackBits::appendRow(c.row.data(), c.row.size(), out);
        if (c.coding) {
            EXPECT_EQ(out, *c.coding);
        }
        EXPECT_LE(out.size(), PackBits::worstCase(c.row.size()));
        EXPECT_EQ(unpackBits(out.data(), out.size()), c.row);
    }
}
