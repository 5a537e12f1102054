#include "ui/Theme.h"

#include <gtest/gtest.h>

TEST(ThemeTest, DrawColorsHaveTheirHexFormsInPaletteOrder) {
    const QStringList expected{"#FF3B30", "#FF9400", "#FFD60A", "#33C759", "#0A85FF",
                               "#B052DE", "#FF2E91", "#FFFFFF", "#8F8F94", "#000000"};
    ASSERT_EQ(Theme::drawColors().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(hex(Theme::drawColors()[i]), expected[i]) << "index " << i;
        EXPECT_EQ(Theme::drawColors()[i].alphaF(), 1.0f);
    }
}

TEST(ThemeTest, HexRoundsHalvesAwayFromZeroAndIgnoresAlpha) {
    struct Case {
        QColor color;
        const char* hex;
    };
    const Case cases[] = {
        {QColor(255, 0, 0), "#FF0000"},
        {QColor::fromRgbF(0.5f, 0.0f, 1.0f, 0.2f), "#8000FF"},  // 127.5 rounds up
        {QColor::fromHsvF(0.0f, 0.0f, 0.0f), "#000000"},        // converted to RGB first
        {QColor(1, 2, 3), "#010203"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(c.color), QString::fromLatin1(c.hex));
}

TEST(ThemeTest, ToolbarBackgroundLetsTheScreenShowThrough) {
    EXPECT_NEAR(Theme::barBackground().alphaF(), 0.95, 1e-3);
    EXPECT_LT(Theme::barBackground().alpha(), 255);
    EXPECT_EQ(hex(Theme::barBackground()), "#171A21");
    EXPECT_EQ(hex(Theme::barTop()), "#2B2E3B");
    EXPECT_EQ(Theme::primaryGradient().size(), 3);
    EXPECT_EQ(hex(Theme::primaryGradient()[0]), "#4F7DFF");
    EXPECT_NEAR(Theme::scrim().alphaF(), 0.45, 1e-3);
}
