#include "editor/Wheel.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<double> walk(double from, double dy, int steps) {
    std::vector<double> seen;
    double w = from;
    for (int i = 0; i < steps; ++i) {
        w = wheelLineWidth(w, dy).value();
        seen.push_back(w);
    }
    return seen;
}

}  // namespace

TEST(WheelTest, StepsSkipThirteenAndStopAtTheEnds) {
    EXPECT_EQ(walk(3, 1, 11), (std::vector<double>{4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16}));
    EXPECT_EQ(walk(16, -1, 11), (std::vector<double>{14, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(wheelLineWidth(1, -1), 1);
    EXPECT_EQ(wheelLineWidth(36, 1), 36);
    EXPECT_EQ(wheelLineWidth(3, 40), 4) << "one step whatever the size";
    EXPECT_EQ(wheelLineWidth(3, 0), std::nullopt);

    std::set<double> reachable{3};
    for (int i = 0; i < 40; ++i)
        for (double w : std::set<double>(reachable))
            for (double dy : {1.0, -1.0}) reachable.insert(*wheelLineWidth(w, dy));
    EXPECT_EQ(reachable.size(), 24u);
    EXPECT_FALSE(reachable.count(13));
    EXPECT_EQ(*reachable.begin(), 1);
    EXPECT_EQ(*reachable.rbegin(), 36);
}

// Steps over a run of events of the given sizes, in notches.
int stepsOf(const std::vector<double>& turns) {
    WheelTurn turn;
    int steps = 0;
    for (double notches : turns) {
        turn = wheelTurn(turn.rest, notches);
        steps += turn.steps;
    }
    return steps;
}

TEST(WheelTest, PartsOfANotchAddUpToOneStepPerWholeNotch) {
    EXPECT_EQ(stepsOf({1}), 1) << "a classic wheel's event";
    EXPECT_EQ(stepsOf({-1, -1}), -2);
    EXPECT_EQ(stepsOf({2}), 2) << "two notches in one event";
    EXPECT_EQ(stepsOf(std::vector<double>(8, 0.125)), 1) << "eighths of a notch, from a high-resolution wheel";
    EXPECT_EQ(stepsOf(std::vector<double>(7, 0.125)), 0);
    EXPECT_EQ(stepsOf(std::vector<double>(30, 0.1)), 3) << "a touchpad's small movements, by distance";
    EXPECT_EQ(stepsOf({0.75, -0.5, -0.5}), -1) << "a turn the other way starts afresh";
    EXPECT_EQ(stepsOf({0.05}), 0);
}

TEST(WheelTest, EventsInNotches) {
    auto wheel = [](QPoint pixels, int angleY) {
        return QWheelEvent(QPointF(10, 10), QPointF(10, 10), pixels, QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
    };
    EXPECT_EQ(wheelNotches(wheel({}, 120)), 1);
    EXPECT_EQ(wheelNotches(wheel({}, -15)), -0.125);
    EXPECT_EQ(wheelNotches(wheel({0, 25}, 40)), 25 / pixelsPerNotch) << "a touchpad's travel counts";
}
