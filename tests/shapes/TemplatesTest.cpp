#include <limits>

#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/Geometry.h"
#include "shapes/Resample.h"
#include "shapes/ShapeRecognizer.h"
#include "shapes/Templates.h"

using namespace ShapeRecognizer;

namespace {

std::string nameOf(const std::optional<Result>& r) { return r ? r->name : "nothing"; }

}  // namespace

TEST(TemplatesTest, TableHoldsTheHeartBuiltOnce) {
    const auto& table = templates();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(&table, &templates());
    EXPECT_EQ(table[0].name, "corazon");
    EXPECT_EQ(table[0].points.size(), 64u);
    EXPECT_EQ(table[0].exact.size(), 200u);
    const Rect box = bounds(table[0].exact);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.width, 1);
    EXPECT_EQ(box.height, 1);
    // Lobes at the top in a y-up frame: the notch (t = 0) is above the point (t = π).
    EXPECT_GT(table[0].exact[0].y, table[0].exact[100].y);
}

TEST(TemplatesTest, MakeStretchesEachAxisSeparately) {
    const Template t = make("caja", {{10, 10}, {50, 10}, {50, 20}, {10, 20}}, Points{{30, 15}});
    EXPECT_EQ(t.points.size(), 64u);
    EXPECT_EQ(t.points[0], (Point{0, 0}));
    ASSERT_EQ(t.exact.size(), 1u);
    EXPECT_EQ(t.exact[0], (Point{0.5, 0.5}));
    EXPECT_TRUE(make("vacio", {{0, 0}, {1, 0}, {1, 1}}, Points{}).exact.empty());
}

TEST(TemplatesTest, HeartFromAnyStartAndDirectionMatches) {
    for (double start : {0.0, 1.3, 3.1, 4.7}) {
        for (int dir : {1, -1}) {
            const Points stroke = Strokes::heart({200, 100}, 7, 120, start, dir);
            const auto r = recognize(stroke, true);
            ASSERT_EQ(nameOf(r), "corazon") << start << " " << dir;
            ASSERT_EQ(r->points.size(), 201u);
            EXPECT_EQ(r->points.front(), r->points.back());
            const Rect got = bounds(r->points), drawn = bounds(stroke);
            EXPECT_NEAR(got.x, drawn.x, 3);
            EXPECT_NEAR(got.y, drawn.y, 3);
            EXPECT_NEAR(got.width, drawn.width, 6);
            EXPECT_NEAR(got.height, drawn.height, 6);
        }
    }
}

TEST(TemplatesTest, TiltedHeartKeepsItsTiltUntilTooFar) {
    const Point c{0, 0};
    const auto tilted = recognize(Strokes::rotated(Strokes::heart(c, 7), c, Strokes::radians(15)), true);
    ASSERT_EQ(nameOf(tilted), "corazon");
    // From the point (sample 100) to the notch (sample 0) is straight up in the template.
    const double axis = direction(tilted->points[0] - tilted->points[100]);
    EXPECT_NEAR(axis, Strokes::pi / 2 + Strokes::radians(15), Strokes::radians(6));

    EXPECT_NE(nameOf(recognize(Strokes::rotated(Strokes::heart(c, 7), c, Strokes::radians(45)), true)), "corazon");
}

TEST(TemplatesTest, StretchedHeartMatchesUntilTooElongated) {
    EXPECT_EQ(nameOf(recognize(Strokes::scaled(Strokes::heart({0, 0}, 6), 2, 1), true)), "corazon");
    const Points wide = Strokes::scaled(Strokes::heart({0, 0}, 6), 2.4, 1);
    EXPECT_FALSE(matchTemplatesOnce(ringResample(wide), true).has_value()) << "not compared upright";
    EXPECT_NE(nameOf(recognize(wide, true)), "corazon");
}

TEST(TemplatesTest, UpsideDownHeartMatchesInNeitherConvention) {
    const Points heart = Strokes::heart({0, 0}, 7);
    EXPECT_NE(nameOf(recognize(Strokes::mirroredY(heart), true)), "corazon");
    // With y growing downwards, the unmirrored curve has its point at the top of the screen.
    EXPECT_NE(nameOf(recognize(heart, false)), "corazon");
    EXPECT_EQ(nameOf(recognize(Strokes::mirroredY(heart), false)), "corazon");
}

TEST(TemplatesTest, ScoreIsTheBestOfEveryAlignmentDespiteTheShortcuts) {
    // The plain walk over all 2·64 alignments, compared with the matcher's pruned one: the same
    // verdict, and the very same score when it matches.
    auto plainScore = [](const Points& ring) {
        const Rect box = bounds(ring);
        Points q;
        for (const Point& p : ring) q.push_back({(p.x - box.x) / box.width, (p.y - box.y) / box.height});
        const Points& tp = templates()[0].points;
        double best = std::numeric_limits<double>::infinity();
        for (int dir : {1, -1})
            for (int s = 0; s < 64; ++s) {
                double sum = 0;
                for (int i = 0; i < 64; ++i)
                    sum += distance(q[static_cast<size_t>(i)], tp[static_cast<size_t>(((s + dir * i) % 64 + 64) % 64)]);
                best = std::min(best, sum / 64);
            }
        return best;
    };
    const Point c{0, 0};
    const Points strokes[] = {
        Strokes::heart(c, 7, 90, 2.0, -1),
        Strokes::heart(c, 7, 150, 0.4, 1),
        Strokes::rotated(Strokes::heart(c, 7), c, 0.25),
        Strokes::scaled(Strokes::heart(c, 7), 1.8, 1),
        Strokes::circle(c, 80),
        Strokes::polygon(Strokes::starOutline(c, 150, 60), 8),
        Strokes::polygon({{0, 0}, {200, 0}, {100, 170}}),
    };
    int matches = 0;
    for (const Points& stroke : strokes) {
        const Points ring = ringResample(stroke);
        const double plain = plainScore(ring);
        const auto match = matchTemplatesOnce(ring, true);
        ASSERT_EQ(match.has_value(), plain < 0.085) << plain;
        if (!match) continue;
        ++matches;
        EXPECT_EQ(match->score, plain);
    }
    EXPECT_GE(matches, 3);
}
