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
    EXPECT_EQ(wheelLineWidth(3, 40), 4) << "one event is one step whatever its size";

    std::set<double> reachable{3};
    for (int i = 0; i < 40; ++i)
        for (double w : std::set<double>(reachable))
            for (double dy : {1.0, -1.0}) reachable.insert(*wheelLineWidth(w, dy));
    EXPECT_EQ(reachable.size(), 24u);
    EXPECT_FALSE(reachable.count(13));
    EXPECT_EQ(*reachable.begin(), 1);
    EXPECT_EQ(*reachable.rbegin(), 36);
}

TEST(WheelTest, SmallWheelEventsChangeNothing) {
    auto wheel = [](int angleY) {
        return QWheelEvent(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
    };
    EXPECT_EQ(wheelLineWidth(3, wheelNotches(wheel(6))), std::nullopt) << "0.05 of a notch";
    EXPECT_EQ(wheelLineWidth(3, wheelNotches(wheel(-24))), 2) << "-0.2 of a notch";
    EXPECT_EQ(wheelLineWidth(3, wheelNotches(wheel(120))), 4);
}
