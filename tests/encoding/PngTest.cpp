#include "Images.h"
#include "encoding/Checksums.h"
#include "encoding/PngEncoder.h"
#include "encoding/PngFilter.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Chunk {
    QByteArray type;
    QByteArray data;
    bool crcMatches;
};

// The chunks of a PNG file, read by this test on its own; empty when the signature is wrong.
std::vector<Chunk> chunksOf(const QByteArray& png) {
    std::vector<Chunk> chunks;
    if (!png.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        if (at + 12 + length > png.size()) break;
        const QByteArray typeAndData = png.mid(at + 4, 4 + length);
        const quint32 crc = qFromBigEndian<quint32>(png.constData() + at + 8 + length);
        chunks.push_back({typeAndData.left(4), typeAndData.mid(4),
                          Checksums::crc32(0, typeAndData.constData(), std::size_t(typeAndData.size())) == crc});
        at += 12 + length;
    }
    return chunks;
}

QByteArray encoded(const QImage& image, PngEncoder::Options options = {}) {
    const std::optional<QByteArray> png = PngEncoder::encode(image, options);
    EXPECT_TRUE(png.has_value());
    return png.value_or(QByteArray());
}

QImage decoded(const QByteArray& png) {
    QImage image;
    EXPECT_TRUE(image.loadFromData(png, "PNG"));
    return image;
}

struct RoundTrip {
    int width, height;
    QImage::Format format;
    bool translucent;
};

class PngRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

}  // namespace

TEST_P(PngRoundTripTest, DecodesToTheExactPixelsInTheSmallestColourType) {
    const RoundTrip c = GetParam();
    const QImage image = testPicture(c.width, c.height, c.format, c.translucent);
    const QByteArray png = encoded(image);
    const std::vector<Chunk> chunks = chunksOf(png);
    ASSERT_GE(chunks.size(), 3u);
    ASSERT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(quint8(chunks.front().data[9]), c.translucent ? 6 : 2) << "RGBA only where some pixel is translucent";
    const QImage back = decoded(png);
    ASSERT_EQ(back.size(), image.size());
    // Dividing premultiplied colour by alpha has more than one exact inverse (Qt's vector code
    // rounds some halves the other way), so premultiplied pictures compare premultiplied.
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32_Premultiplied), image);
    } else {
        EXPECT_EQ(straight(back), straight(image));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PngRoundTripTest,
                         ::testing::Values(RoundTrip{1, 1, QImage::Format_RGB32, false},
                                           RoundTrip{1, 1, QImage::Format_ARGB32, true},
                                           RoundTrip{3, 5, QImage::Format_ARGB32_Premultiplied, false},
                                           RoundTrip{3, 5, QImage::Format_ARGB32_Premultiplied, true},
                                           RoundTrip{5, 3, QImage::Format_ARGB32, false},
                                           RoundTrip{2, 700, QImage::Format_RGB888, false},
                                           RoundTrip{4097, 91, QImage::Format_ARGB32, true},
                                           RoundTrip{4097, 91, QImage::Format_RGB32, false},
                                           RoundTrip{3840, 2160, QImage::Format_ARGB32_Premultiplied, false},
                                           RoundTrip{1201, 257, QImage::Format_ARGB32_Premultiplied, true}));

TEST(PngEncoderTest, EveryFilteringDecodesToTheSamePixels) {
    for (bool translucent : {false, true}) {
        const QImage image = testPicture(257, 130, QImage::Format_ARGB32, translucent);
        for (auto filtering : {PngEncoder::Filtering::Up, PngEncoder::Filtering::Sub, PngEncoder::Filtering::Paeth,
                               PngEncoder::Filtering::Adaptive}) {
            SCOPED_TRACE(int(filtering));
            EXPECT_EQ(straight(decoded(encoded(image, {0, filtering}))), image);
        }
    }
}

TEST(PngEncoderTest, BandsFormOneValidZlibStreamWithOneIdatEach) {
    const QImage image = testPicture(3000, 333, QImage::Format_RGB32, false);
    const std::vector<Chunk> chunks = chunksOf(encoded(image));
    QByteArray stream;
    int idats = 0;
    for (const Chunk& chunk : chunks) {
        EXPECT_TRUE(chunk.crcMatches) << chunk.type.constData();
        if (chunk.type == "IDAT") {
            stream += chunk.data;
            ++idats;
        }
    }
    EXPECT_GT(idats, 4);
    EXPECT_EQ(chunks.back().type, "IEND");
    const qsizetype filteredBytes = qsizetype(image.height()) * (image.width() * 3 + 1);
    // qUncompress takes the expected length first; zlib checks the header and the Adler-32 trailer.
    QByteArray sized(4, '\0');
    qToBigEndian(quint32(filteredBytes), sized.data());
    const QByteArray filtered = qUncompress(sized + stream);
    ASSERT_EQ(filtered.size(), filteredBytes);
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(filtered[qsizetype(y) * (image.width() * 3 + 1)], char(PngFilter::Type::Up)) << "row " << y;
}

TEST(PngEncoderTest, BytesDoNotDependOnTheNumberOfThreads) {
    const QImage image = testPicture(2000, 400, QImage::Format_ARGB32, true);
    EXPECT_EQ(encoded(image, {1}), encoded(image, {0}));
}

TEST(PngEncoderTest, KeepsThePixelDensity) {
    QImage image = testPicture(20, 10, QImage::Format_RGB32, false);
    image.setDotsPerMeterX(5669);  // 144 dpi, a scale 2 display
    image.setDotsPerMeterY(5669);
    const QImage back = decoded(encoded(image));
    EXPECT_EQ(back.dotsPerMeterX(), 5669);
    EXPECT_EQ(back.dotsPerMeterY(), 5669);
}

TEST(PngEncoderTest, NullImageGivesNothing) { EXPECT_FALSE(PngEncoder::encode(QImage()).has_value()); }

TEST(PngEncoderTest, PassesPngcheck) {
    for (const QImage& image : {testPicture(1, 1, QImage::Format_RGB32, false),
                                testPicture(3000, 200, QImage::Format_ARGB32_Premultiplied, true),
                                testPicture(3840, 100, QImage::Format_RGB32, false)}) {
        const auto result = runTool(QStringLiteral("pngcheck"), {QStringLiteral("-v")}, encoded(image), ".png");
        if (!result) GTEST_FAIL() << "pngcheck is not installed (Debian package pngcheck)";
        EXPECT_EQ(result->exitCode, 0) << result->output.toStdString();
        EXPECT_TRUE(result->output.contains(QStringLiteral("No errors detected"))) << result->output.toStdString();
    }
}
