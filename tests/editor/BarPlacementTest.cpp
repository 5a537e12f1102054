#include "editor/BarPlacement.h"

#include <gtest/gtest.h>

using namespace BarPlacement;

namespace {

const QRectF display(0, 0, 1440, 900);
const QSizeF bar(500, 42);

}  // namespace

TEST(BarPlacementTest, TheToolbarGoesBelowAboveOrInsideTheSelection) {
    struct Case {
        const char* name;
        QRectF selection;
        QPointF origin;
        bool below;
    };
    const Case cases[] = {
        {"12 pt below, centred", QRectF(400, 400, 300, 200), QPointF(300, 346), true},
        {"touching the bottom: 12 pt above", QRectF(400, 0, 300, 200), QPointF(300, 212), false},
        {"the whole display: inside, 12 pt over its bottom", display, QPointF(470, 12), true},
        {"at the left edge: 4 pt in", QRectF(0, 400, 100, 100), QPointF(4, 346), true},
        {"at the right edge: 4 pt in", QRectF(1340, 400, 100, 100), QPointF(936, 346), true},
    };
    for (const Case& c : cases) {
        const Spot spot = toolbar(c.selection, bar, display);
        EXPECT_EQ(spot.origin, c.origin) << c.name;
        EXPECT_EQ(spot.below, c.below) << c.name;
    }
    // On a view narrower than the bar plus 8 pt the right clamp wins.
    EXPECT_EQ(toolbar(QRectF(100, 400, 100, 100), bar, QRectF(0, 0, 400, 900)).origin.x(), 400 - 500 - 4);
}

TEST(BarPlacementTest, ThePaletteOpensAwayFromTheSelectionAndFlipsWhenItWouldLeaveTheView) {
    const QSizeF size(122, 134);
    const QRectF button(700, 358, 68, 32);
    // Toolbar under the selection: the palette under the toolbar.
    EXPECT_EQ(palette(button, size, QRectF(300, 346, 500, 42), true, display), QPointF(673, 346 - 8 - 134));
    // Toolbar over the selection: the palette over it.
    EXPECT_EQ(palette(button, size, QRectF(300, 212, 500, 42), false, display), QPointF(673, 212 + 42 + 8));
    // No room under: over it instead, without a further check.
    EXPECT_EQ(palette(button, size, QRectF(300, 60, 500, 42), true, display), QPointF(673, 60 + 42 + 8));
    // No room over: under it.
    EXPECT_EQ(palette(button, size, QRectF(300, 800, 500, 42), false, display), QPointF(673, 800 - 8 - 134));
    // Kept 4 pt inside the view's sides.
    EXPECT_EQ(palette(QRectF(1400, 358, 32, 32), size, QRectF(900, 346, 500, 42), true, display).x(), 1440 - 122 - 4);
    EXPECT_EQ(palette(QRectF(0, 358, 32, 32), size, QRectF(0, 346, 500, 42), true, display).x(), 4);
}

TEST(BarPlacementTest, TheCopyButtonIsCompactBelow760Points) {
    EXPECT_TRUE(compactCopyButton(759));
    EXPECT_FALSE(compactCopyButton(760));
}

TEST(BarPlacementTest, TheToolbarShowsForUsableSelectionsNotBeingDraggedOut) {
    EXPECT_TRUE(shown(QRectF(0, 0, 3, 3), false));
    EXPECT_FALSE(shown(QRectF(0, 0, 2, 300), false));
    EXPECT_FALSE(shown(QRectF(0, 0, 300, 2), false));
    EXPECT_FALSE(shown(QRectF(0, 0, 300, 300), true));
    EXPECT_FALSE(shown(std::nullopt, false));
}

TEST(BarPlacementTest, DrawingWithin36PointsFadesTheToolbar) {
    const QRectF frame(300, 346, 500, 42);
    EXPECT_EQ(fadeTarget(QPointF(290, 380), frame), kFadedOpacity);
    EXPECT_EQ(fadeTarget(QPointF(500, 424), frame), kFadedOpacity);
    EXPECT_EQ(fadeTarget(QPointF(500, 425), frame), 1.0);
    EXPECT_EQ(fadeTarget(std::nullopt, frame), 1.0);
}

TEST(BarPlacementTest, TheWidthLabelShowsWholePoints) {
    EXPECT_EQ(widthText(3.7), QStringLiteral("3 px"));
    EXPECT_EQ(widthText(12), QStringLiteral("12 px"));
    EXPECT_EQ(widthText(0.5), QStringLiteral("0 px"));
}
