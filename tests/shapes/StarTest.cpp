#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/Corners.h"
#include "shapes/Geometry.h"
#include "shapes/Resample.h"
#include "shapes/ShapeRecognizer.h"
#include "shapes/Star.h"

using namespace ShapeRecognizer;

namespace {

std::string nameOf(const std::optional<Result>& r) { return r ? r->name : "nothing"; }

Points pentagram(double firstDegrees) {
    return Strokes::polygon(Strokes::pentagramTips({300, 300}, 120, Strokes::radians(firstDegrees)), 20);
}

Point centreOf(const Points& closed) { return center(Points(closed.begin(), closed.end() - 1)); }

}  // namespace

TEST(StarTest, PentagramSnapsItsFirstTipUpright) {
    struct Case {
        double first;     // drawn angle of the first tip
        double expected;  // answered angle of the first tip
    } cases[] = {{90, 90}, {100, 90}, {120, 120}, {100 + 72, 162}};
    for (const auto& c : cases) {
        const auto r = recognize(pentagram(c.first), true);
        ASSERT_EQ(nameOf(r), "estrella") << c.first;
        ASSERT_EQ(r->points.size(), 6u);
        EXPECT_EQ(r->points.front(), r->points.back());
        const Point centre = centreOf(r->points);
        EXPECT_NEAR(direction(r->points[0] - centre), Strokes::radians(c.expected), c.expected == c.first ? 0.01 : 1e-9)
            << c.first;
        // Drawing order 0, 2, 4, 1, 3: each step turns by 144°.
        const double step = direction(r->points[1] - centre) - direction(r->points[0] - centre);
        EXPECT_NEAR(std::remainder(step, 2 * Strokes::pi), std::remainder(4 * Strokes::pi / 5, 2 * Strokes::pi), 1e-9);
    }
}

TEST(StarTest, WithYDownTheTopTipPointsToNegativeY) {
    const auto r = recognize(Strokes::mirroredY(pentagram(95)), false);
    ASSERT_EQ(nameOf(r), "estrella");
    EXPECT_NEAR(direction(r->points[0] - centreOf(r->points)), -Strokes::pi / 2, 1e-9);
}

TEST(StarTest, OutlineKeepsItsTwoRadiiAndDirection) {
    const Points drawn = Strokes::polygon(Strokes::starOutline({0, 0}, 150, 60), 8);
    const auto r = recognize(drawn, true);
    ASSERT_EQ(nameOf(r), "estrella");
    ASSERT_EQ(r->points.size(), 11u);
    const Point c = centreOf(r->points);
    const double outer = distance(r->points[0], c), inner = distance(r->points[1], c);
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(distance(r->points[i], c), i % 2 ? inner : outer, 1e-9);
    EXPECT_NEAR(outer, 146, 3);
    EXPECT_NEAR(inner, 74, 4) << "smoothing fills the sharp inner corners";
    EXPECT_NEAR(direction(r->points[0] - c), Strokes::pi / 2, 1e-9);
    EXPECT_GT(cross(r->points[0] - c, r->points[2] - c), 0) << "counter-clockwise, as drawn";

    Points reversed(drawn.rbegin(), drawn.rend());
    const auto back = recognize(reversed, true);
    ASSERT_EQ(nameOf(back), "estrella");
    EXPECT_LT(cross(back->points[0] - c, back->points[2] - c), 0) << "clockwise, as drawn";
}

TEST(StarTest, PentagonAndSixPointedStarAreNoStars) {
    Points pentagon;
    for (int k = 0; k < 5; ++k)
        pentagon.push_back({150 * std::cos(Strokes::pi / 2 + 2 * Strokes::pi * k / 5),
                            150 * std::sin(Strokes::pi / 2 + 2 * Strokes::pi * k / 5)});
    EXPECT_EQ(nameOf(recognize(Strokes::polygon(pentagon), true)), "nothing");

    const Points ring = ringResample(Strokes::polygon(Strokes::starOutline({0, 0}, 150, 60, 6), 8));
    EXPECT_FALSE(starShape(ring, findCorners(ring), 300, true).has_value());
}
