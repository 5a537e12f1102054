#include "encoding/RowSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QImage plain(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

}  // namespace

TEST(RowSourceTest, ABlackPictureShowsItsPatchesAndBlackElsewhere) {
    const std::optional<RowSource> source =
        RowSource::of(QSize(6, 3), QSize(5669, 5669),
                      {{QPoint(0, 0), plain({2, 2}, qRgb(10, 20, 30))},
                       {QPoint(4, 1), plain({2, 2}, qRgba(40, 50, 60, 255), QImage::Format_ARGB32_Premultiplied)}});
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->channels(), 3);
    EXPECT_EQ(source->dotsPerMeterX(), 5669);
    const std::vector<std::vector<std::uint8_t>> expected{
        {10, 20, 30, 10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {10, 20, 30, 10, 20, 30, 0, 0, 0, 0, 0, 0, 40, 50, 60, 40, 50, 60},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 50, 60, 40, 50, 60},
    };
    for (int y = 0; y < 3; ++y) {
        // What the buffer held before does not show through the black.
        std::vector<std::uint8_t> row(std::size_t(source->rowBytes()), 0xaa);
        source->write(y, row.data());
        EXPECT_EQ(row, expected[std::size_t(y)]) << "row " << y;
    }
}

TEST(RowSourceTest, ABlackPictureRefusesPatchesThatLeaveItOrOverlap) {
    const struct {
        const char* name;
        std::vector<RowSource::Patch> patches;
    } cases[] = {
        {"past the right edge", {{QPoint(5, 0), plain({2, 2}, 0)}}},
        {"above the top", {{QPoint(0, -1), plain({2, 2}, 0)}}},
        {"overlapping", {{QPoint(0, 0), plain({3, 3}, 0)}, {QPoint(2, 2), plain({2, 1}, 0)}}},
        {"empty", {{QPoint(0, 0), QImage()}}},
    };
    for (const auto& c : cases) EXPECT_FALSE(RowSource::of(QSize(6, 3), {}, c.patches).has_value()) << c.name;
    EXPECT_FALSE(RowSource::of(QSize(0, 3), {}, {}).has_value()) << "an empty picture";
}
