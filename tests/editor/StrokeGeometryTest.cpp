#include "editor/StrokeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace StrokeGeometry;

TEST(StrokeGeometryTest, SquareCornerTakesTheLargerDistanceTowardsThePointer) {
    EXPECT_EQ(squareCorner({10, 10}, {40, 20}), QPointF(40, 40));
    EXPECT_EQ(squareCorner({100, 100}, {70, 105}), QPointF(70, 130));
    EXPECT_EQ(squareCorner({100, 100}, {95, 60}), QPointF(60, 60));
}

TEST(StrokeGeometryTest, SnappedTo45KeepsTheLengthOnTheNearestMultiple) {
    const QPointF a(50, 50);
    const QPointF flat = snappedTo45(a, a + QPointF(10, 4));
    EXPECT_NEAR(flat.x(), 50 + std::sqrt(116.0), 1e-9);
    EXPECT_NEAR(flat.y(), 50, 1e-9);
    const QPointF diagonal = snappedTo45(a, a + QPointF(10, 10));
    EXPECT_NEAR(diagonal.x(), 60, 1e-9);
    EXPECT_NEAR(diagonal.y(), 60, 1e-9);
    const QPointF down = snappedTo45(a, a + QPointF(-1, -20));
    EXPECT_NEAR(down.x(), 50, 1e-9);
    EXPECT_NEAR(down.y(), 50 - std::hypot(1.0, 20.0), 1e-9);
}
