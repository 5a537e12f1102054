#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/Geometry.h"
#include "shapes/Resample.h"

using namespace ShapeRecognizer;

TEST(ResampleTest, TrimOverlapEndsNearestTheStartWithinTheLastQuarter) {
    // One and a quarter turns in 125 steps: the point after a full turn (index 100) is the start.
    const Points loop = Strokes::ellipse({0, 0}, 100, 100, 0, 125, 1.25);
    const Points trimmed = trimOverlap(loop);
    ASSERT_EQ(trimmed.size(), 101u);
    EXPECT_NEAR(trimmed.back().x, 100, 1e-9);
    EXPECT_NEAR(trimmed.back().y, 0, 1e-9);
}

TEST(ResampleTest, TrimOverlapTieRules) {
    // Short lists stay as they are.
    const Points four{{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    EXPECT_EQ(trimOverlap(four), four);
    // Indices 6 and 7 are both 1 from the start, as is the last: the last keeps its place.
    const Points lastTies{{0, 0}, {9, 0}, {9, 9}, {5, 9}, {0, 9}, {0, 5}, {0, 1}, {1, 0}, {0, -1}};
    EXPECT_EQ(trimOverlap(lastTies).size(), 9u);
    // Index 6 and 7 tie below the last point's distance: the earlier one wins.
    const Points earlierTies{{0, 0}, {9, 0}, {9, 9}, {5, 9}, {0, 9}, {0, 5}, {0, 1}, {1, 0}, {0, -3}};
    EXPECT_EQ(trimOverlap(earlierTies).size(), 7u);
}

TEST(ResampleTest, ResampleSpacesPointsEvenly) {
    const Points out = resample({{0, 0}, {8, 0}}, 5);
    ASSERT_EQ(out.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(out[static_cast<size_t>(i)].x, 2.0 * i);
    // Along a bent path every gap is the path length over n − 1.
    const Points bent =
        resample(Strokes::join({Strokes::segment({0, 0}, {30, 0}, 7), Strokes::segment({30, 0}, {30, 33}, 5)}), 64);
    ASSERT_EQ(bent.size(), 64u);
    EXPECT_EQ(bent.front(), (Point{0, 0}));
    EXPECT_NEAR(bent.back().y, 33, 1e-9);
    EXPECT_NEAR(pathLength(bent), 63, 1e-9) << "no corner is cut: 63 gaps of 1 along the path";
}

TEST(ResampleTest, ResampleLeavesDegenerateInputAlone) {
    const Points still{{3, 3}, {3, 3}, {3, 3}};
    EXPECT_EQ(resample(still, 10), still);
    EXPECT_EQ(resample({{1, 1}}, 10).size(), 1u);
    EXPECT_EQ(resample({{0, 0}, {1, 0}}, 1).size(), 2u);
}

TEST(ResampleTest, RingResampleGives64PointsFromTheStartInTheStrokesDirection) {
    const Points square = Strokes::polygon({{0, 0}, {64, 0}, {64, 64}, {0, 64}}, 4);
    const Points ring = ringResample(Points(square.begin(), square.end() - 1));
    ASSERT_EQ(ring.size(), 64u);
    EXPECT_EQ(ring[0], (Point{0, 0}));
    EXPECT_NEAR(ring[1].x, 4, 1e-9);
    EXPECT_NEAR(ring[16].x, 64, 1e-9);
    EXPECT_NEAR(ring[16].y, 0, 1e-9);
    EXPECT_NEAR(ring[63].y, 4, 1e-9) << "the last ring point is one step before the start";
}

TEST(ResampleTest, SmoothKeepsTheEndsAndAveragesFiveInside) {
    const Points zig{{0, 0}, {1, 10}, {2, 0}, {3, 10}, {4, 0}, {5, 10}};
    const Points s = smooth(zig);
    EXPECT_EQ(s.front(), zig.front());
    EXPECT_EQ(s.back(), zig.back());
    EXPECT_DOUBLE_EQ(s[1].x, 1.5);  // mean of indices 0..3
    EXPECT_DOUBLE_EQ(s[1].y, 5);
    EXPECT_DOUBLE_EQ(s[2].y, 4);  // mean of indices 0..4
    EXPECT_DOUBLE_EQ(s[3].y, 6);  // mean of indices 1..5
    EXPECT_DOUBLE_EQ(s[4].y, 5);  // mean of indices 2..5
    const Points four{{0, 0}, {1, 9}, {2, 0}, {3, 9}};
    EXPECT_EQ(smooth(four), four);
}

TEST(ResampleTest, SimplifyKeepsEndsAndOnlyInputPoints) {
    EXPECT_EQ(simplify({{0, 0}, {5, 0}, {10, 0}}, 1), (Points{{0, 0}, {10, 0}}));
    const Points vee{{0, 10}, {2, 5}, {5, 0}, {8, 5}, {10, 10}};
    EXPECT_EQ(simplify(vee, 1), (Points{{0, 10}, {5, 0}, {10, 10}}));
    // A deviation of exactly epsilon is not greater than it.
    EXPECT_EQ(simplify({{0, 0}, {5, 2}, {10, 0}}, 2), (Points{{0, 0}, {10, 0}}));
    // Equal deviations: the earliest splits, and the other is then too close to its new chord.
    EXPECT_EQ(simplify({{0, 0}, {3, 4}, {7, 4}, {10, 0}}, 3), (Points{{0, 0}, {3, 4}, {10, 0}}));
    const Points two{{1, 1}, {2, 2}};
    EXPECT_EQ(simplify(two, 0.1), two);
}
