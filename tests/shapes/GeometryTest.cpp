#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/Angles.h"
#include "shapes/Corners.h"
#include "shapes/Geometry.h"

using namespace ShapeRecognizer;

TEST(GeometryTest, BoundsAndPathLength) {
    const Points pts{{3, 4}, {-1, 10}, {5, -2}};
    const Rect box = bounds(pts);
    EXPECT_EQ(box.x, -1);
    EXPECT_EQ(box.y, -2);
    EXPECT_EQ(box.width, 6);
    EXPECT_EQ(box.height, 12);
    EXPECT_EQ(pathLength({{0, 0}, {3, 4}, {3, 10}}), 11);
    EXPECT_EQ(pathLength({{7, 7}}), 0);
    EXPECT_EQ(pathLength({}), 0);
}

TEST(GeometryTest, SegmentDistanceClampsToTheEnds) {
    struct Case {
        Point p;
        double expected;
    } cases[] = {
        {{5, 3}, 3},    // beside the middle
        {{-3, 4}, 5},   // beyond a
        {{13, -4}, 5},  // beyond b
        {{10, 0}, 0},   // on b
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(segmentDistance(c.p, {0, 0}, {10, 0}), c.expected);
    EXPECT_EQ(segmentDistance({3, 4}, {0, 0}, {0, 0}), 5) << "a segment without length is its point";
}

TEST(GeometryTest, PolygonDistanceIncludesTheClosingEdge) {
    const Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // (-2, 5) is nearest to the closing edge (0, 10)–(0, 0); (5, 5) is 5 from every side.
    EXPECT_DOUBLE_EQ(polygonDistance({{-2, 5}, {5, 5}}, square), 3.5);
}

TEST(GeometryTest, SnapAngleRoundsHalvesAwayFromZeroAndNeedsStrictTolerance) {
    EXPECT_EQ(snapAngle(0.5, 0, 1, 0.6), 1.0);
    EXPECT_EQ(snapAngle(-0.5, 0, 1, 0.6), -1.0);
    EXPECT_EQ(snapAngle(0.25, 0, 1, 0.25), 0.25) << "a miss of exactly the tolerance stays";
    EXPECT_EQ(snapAngle(Angle::deg45 + 0.01, 0, Angle::deg45, Angle::deg4), Angle::deg45);
    // Stars snap onto up + k·72°: from a base of 90° a tip at 90° + 72° + 10° lands on 162°.
    const double up = std::numbers::pi / 2;
    EXPECT_EQ(snapAngle(up + Angle::deg72 + Strokes::radians(10), up, Angle::deg72, Angle::deg15),
              up + 1 * Angle::deg72);
}

TEST(GeometryTest, PrincipalAngleFollowsTheLongAxis) {
    const Points tilted = Strokes::ellipse({0, 0}, 100, 20, Strokes::radians(30), 64);
    EXPECT_NEAR(principalAngle(tilted), Strokes::radians(30), 1e-3);
    EXPECT_NEAR(principalAngle(Strokes::ellipse({5, 5}, 10, 40, 0, 64)), std::numbers::pi / 2, 1e-9);
}

TEST(GeometryTest, AngleBetweenIsAbsentForZeroVectors) {
    EXPECT_FALSE(angleBetween({0, 0}, {1, 0}).has_value());
    EXPECT_DOUBLE_EQ(*angleBetween({1, 0}, {0, 2}), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(*angleBetween({1, 0}, {-3, 0}), std::numbers::pi);
}

TEST(CornersTest, SquareRingHasOneCornerAtEachVertex) {
    const Points ring = Strokes::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 16);
    ASSERT_EQ(ring.size(), 65u);
    const Points closedRing(ring.begin(), ring.end() - 1);
    EXPECT_EQ(findCorners(closedRing), (std::vector<size_t>{0, 16, 32, 48}));
}

TEST(CornersTest, GentleTurnsAreNoCorners) {
    // Chords four places apart on a regular 64-gon turn by 22.5°, far below 55°.
    Points ring = Strokes::circle({0, 0}, 50, 64);
    ring.pop_back();
    EXPECT_TRUE(findCorners(ring).empty());
}

TEST(CornersTest, PlateauCornerIsTheFirstIndexOfThePlateau) {
    // A diamond whose top and bottom vertices fall midway between two samples, built mirror
    // symmetric so that the two samples beside each vertex turn by exactly the same angle.
    Points right;
    for (int m = 0; m < 32; ++m) {
        const double s = (m + 0.5) / 16;  // sides of the right half, in side lengths
        right.push_back(s < 1 ? Point{100 * s, 100 - 100 * s} : Point{100 - 100 * (s - 1), -100 * (s - 1)});
    }
    Points ring = right;
    for (int m = 31; m >= 0; --m) ring.push_back({-right[static_cast<size_t>(m)].x, right[static_cast<size_t>(m)].y});
    const auto corners = findCorners(ring);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[1], 31u) << "bottom plateau 31–32";
    EXPECT_EQ(corners[3], 63u) << "top plateau 63–0 wraps around";
}

TEST(CornersTest, IsSimpleTellsPentagramFromPentagonAndIgnoresTouching) {
    const Points pentagram = Strokes::pentagramTips({0, 0}, 100, Strokes::pi / 2);
    Points pentagon;
    for (int k = 0; k < 5; ++k)
        pentagon.push_back({100 * std::cos(Strokes::pi / 2 + 2 * Strokes::pi * k / 5),
                            100 * std::sin(Strokes::pi / 2 + 2 * Strokes::pi * k / 5)});
    EXPECT_FALSE(isSimple(pentagram));
    EXPECT_TRUE(isSimple(pentagon));
    EXPECT_FALSE(isSimple({{0, 0}, {10, 10}, {10, 0}, {0, 10}})) << "a bow tie crosses";
    EXPECT_TRUE(isSimple({{0, 0}, {10, 0}, {5, 0}, {5, 10}})) << "collinear overlap is no crossing";
    EXPECT_TRUE(isSimple({{0, 0}, {10, 10}, {20, 0}})) << "a triangle cannot cross";
}
