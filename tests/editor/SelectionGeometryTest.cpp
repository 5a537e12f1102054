#include "editor/SelectionGeometry.h"

#include <gtest/gtest.h>

using namespace SelectionGeometry;

namespace {

const QRectF sel(100, 200, 300, 100);  // left 100, right 400, bottom 200, top 300

}  // namespace

TEST(SelectionGeometryTest, HandlesRunFromBottomLeftAnticlockwise) {
    const auto points = handlePoints(sel);
    const QPointF expected[8] = {{100, 200}, {250, 200}, {400, 200}, {400, 250},
                                 {400, 300}, {250, 300}, {100, 300}, {100, 250}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(points[i], expected[i]) << "handle " << i;
        EXPECT_EQ(handleRects(sel)[i], QRectF(expected[i] - QPointF(4, 4), QSizeF(8, 8)));
    }
}

TEST(SelectionGeometryTest, HandleGrabsWithinFivePointsOfItsSquare) {
    struct Case {
        QPointF p;
        std::optional<int> handle;
    };
    const Case cases[] = {
        {{92, 192}, 0},             // 8 left of and below the bottom-left centre
        {{91, 191}, 0},             // 9: on the grown square's corner
        {{90, 190}, std::nullopt},  // 10: outside
        {{258, 308}, 5},            // 8 right of and above the top middle
        {{250, 250}, std::nullopt},
        {{409, 250}, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(handleAt(sel, c.p), c.handle) << c.p.x() << "," << c.p.y();
}

TEST(SelectionGeometryTest, ResizedMovesTheHandlesEdgesAndFlipsPastTheOppositeOne) {
    struct Case {
        int handle;
        QPointF p;
        QRectF expected;
    };
    const Case cases[] = {
        {0, {120, 210}, {120, 210, 280, 90}},  {1, {0, 150}, {100, 150, 300, 150}},
        {2, {500, 250}, {100, 250, 400, 50}},  {3, {450, 0}, {100, 200, 350, 100}},
        {4, {420, 320}, {100, 200, 320, 120}}, {5, {0, 260}, {100, 200, 300, 60}},
        {6, {50, 330}, {50, 200, 350, 130}},   {7, {130, 999}, {130, 200, 270, 100}},
        {0, {450, 210}, {400, 210, 50, 90}},  // bottom-left dragged past the right edge
        {5, {0, 150}, {100, 150, 300, 50}},   // top dragged below the bottom
    };
    for (const Case& c : cases) EXPECT_EQ(resized(sel, c.handle, c.p), c.expected) << "handle " << c.handle;
}

TEST(SelectionGeometryTest, MovedStopsFlushWithTheBoundsAndKeepsItsSize) {
    const QRectF bounds(0, 0, 1000, 600);
    EXPECT_EQ(moved(sel, {50, 20}, bounds), QRectF(150, 220, 300, 100));
    EXPECT_EQ(moved(sel, {-500, -500}, bounds), QRectF(0, 0, 300, 100));
    EXPECT_EQ(moved(sel, {900, 900}, bounds), QRectF(700, 500, 300, 100));
    EXPECT_EQ(clamped({-5, 700}, bounds), QPointF(0, 600));
    EXPECT_EQ(spanned({40, 10}, {10, 30}), QRectF(10, 10, 30, 20));
}

TEST(SelectionGeometryTest, GrowingMovesOnlyTheRightAndBottomEdgesWithinTheBounds) {
    const QRectF bounds(0, 0, 1000, 600), sel(100, 200, 300, 100);
    EXPECT_EQ(grownAtFarEdges(sel, {10, 0}, bounds), QRectF(100, 200, 310, 100));
    EXPECT_EQ(grownAtFarEdges(sel, {-1, 0}, bounds), QRectF(100, 200, 299, 100));
    EXPECT_EQ(grownAtFarEdges(sel, {0, -10}, bounds), QRectF(100, 190, 300, 110)) << "down grows";
    EXPECT_EQ(grownAtFarEdges(sel, {0, 1}, bounds), QRectF(100, 201, 300, 99)) << "up shrinks";
    EXPECT_EQ(grownAtFarEdges(sel, {900, -900}, bounds), QRectF(100, 0, 900, 300)) << "stops at the display";
    EXPECT_EQ(grownAtFarEdges(sel, {-900, 900}, bounds), QRectF(100, 297, 3, 3)) << "never below 3 points";
}

TEST(SelectionGeometryTest, PixelSizeRoundsHalvesAwayFromZero) {
    EXPECT_EQ(pixelSize(QRectF(0, 0, 100.4, 50), 2), QSize(201, 100));
    EXPECT_EQ(pixelSize(QRectF(0, 0, 100.25, 0.5), 2), QSize(201, 1));
    EXPECT_EQ(pixelSize(QRectF(0, 0, 10.5, 3), 1), QSize(11, 3));
}

TEST(SelectionGeometryTest, SizeBadgeSitsAboveTheSelectionOrInsideItsTopLeftCorner) {
    const QSizeF text(60, 14);
    const QRectF bounds(0, 0, 1000, 600);
    EXPECT_EQ(sizeBadgeRect(sel, text, bounds), QRectF(100, 310, 76, 20));
    // Top edge 20 points below the display's top: 310 + 14 + 8 > 600 - 280 is false, so take a
    // selection whose top leaves less than h + 18 = 32 points.
    const QRectF high(100, 400, 300, 170);  // top at 570
    const QRectF badge = sizeBadgeRect(high, text, bounds);
    EXPECT_EQ(badge, QRectF(106, 570 - 14 - 12, 76, 20));
    EXPECT_DOUBLE_EQ(badge.y() + badge.height(), 570 - 6.0);                      // its top 6 points below the edge
    EXPECT_EQ(sizeBadgeRect(QRectF(100, 400, 300, 167), text, bounds).y(), 577);  // 567 + 32 = 599: room
}

TEST(SelectionGeometryTest, ChromeAreaHoldsTheHandlesAndTheBadge) {
    const QRectF bounds(0, 0, 1000, 600);
    const QRectF tiny(500, 100, 4, 4);
    const QRectF area = chromeArea(tiny, bounds);
    for (const QRectF& h : handleRects(tiny)) EXPECT_TRUE(area.contains(h.adjusted(-4, -4, 4, 4)));
    EXPECT_TRUE(area.contains(sizeBadgeRect(tiny, QSizeF(200, 16), bounds)));
    EXPECT_TRUE(bounds.adjusted(-1, -1, 1, 1).contains(chromeArea(QRectF(0, 0, 1000, 600), bounds)));
}

TEST(SelectionGeometryTest, ThePointerOnTheLastPixelReachesTheFarEdges) {
    const QRectF bounds(0, 0, 1920, 1080);  // view coordinates: the bottom edge is y = 0
    struct Case {
        double scale;
        QPointF pointer, expected;
    };
    const Case cases[] = {
        {1, {1919, 1}, {1920, 0}},      // the bottom-right pixel
        {1, {1918, 2}, {1918, 2}},      // one pixel in: kept
        {2, {1919.5, 0.5}, {1920, 0}},  // the bottom-right pixel at scale 2
        {2, {1919, 1}, {1919, 1}},      // one pixel in at scale 2: kept
        {1, {0, 1080}, {0, 1080}},      // the top-left pixel's corner is already the edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionGeometry::reachingFarEdges(c.pointer, bounds, c.scale), c.expected)
            << "scale " << c.scale << " at " << c.pointer.x() << "," << c.pointer.y();
}
