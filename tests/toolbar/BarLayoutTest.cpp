#include "toolbar/BarLayout.h"

#include <gtest/gtest.h>

using BarLayout::Item;

TEST(BarLayoutTest, TwoButtonsAroundASeparatorMakeAn89By42Bar) {
    const auto layout = BarLayout::layout({Item{}, Item{.separator = true}, Item{}});
    EXPECT_EQ(layout.size, QSizeF(89, 42));
    ASSERT_EQ(layout.frames.size(), 3u);
    EXPECT_EQ(layout.frames[0], QRectF(5, 5, 32, 32));
    EXPECT_EQ(layout.frames[1], QRectF(45, 12, 1, 18));
    EXPECT_EQ(layout.frames[2], QRectF(52, 5, 32, 32));
}

TEST(BarLayoutTest, AnEmptyBarIs8By42AndItsEdgeNeverGoesNegative) {
    const auto layout = BarLayout::layout({});
    EXPECT_EQ(layout.size, QSizeF(8, 42));
    EXPECT_EQ(BarLayout::edgeFrame(layout.size), QRectF(14, 0.5, 0, 1));
    EXPECT_EQ(BarLayout::edgeFrame(QSizeF(89, 42)), QRectF(14, 0.5, 61, 1));
}

TEST(BarLayoutTest, ThePrimaryButtonGrowsWithItsTitleAndItsKeyHint) {
    EXPECT_EQ(BarLayout::primaryWidth(40, 30), 40 + 47 + 30 + 18);
    EXPECT_EQ(BarLayout::primaryWidth(40, std::nullopt), 40 + 47);
    EXPECT_EQ(BarLayout::primaryWidth(60, std::nullopt) - BarLayout::primaryWidth(40, std::nullopt), 20);
    EXPECT_EQ(BarLayout::primaryWidth(std::nullopt, std::nullopt), 32);
}

TEST(BarLayoutTest, TheColourButtonWidensOnlyWithAWidthLabel) {
    EXPECT_EQ(BarLayout::swatchWidth(std::nullopt), 32);
    EXPECT_EQ(BarLayout::swatchWidth(25), 68);
}
