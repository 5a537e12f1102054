#include "halo/HaloGeometry.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace HaloGeometry;

TEST(HaloGeometryTest, OnlySelectionsWiderAndHigherThanTwoPointsAreUsable) {
    EXPECT_FALSE(usable(std::nullopt));
    EXPECT_FALSE(usable(QRectF(0, 0, 2, 100)));
    EXPECT_FALSE(usable(QRectF(0, 0, 100, 2)));
    EXPECT_TRUE(usable(QRectF(0, 0, 3, 3)));
}

TEST(HaloGeometryTest, TheGradientTurnsOnceEverySevenSecondsFromStraightUp) {
    EXPECT_NEAR(startAngle(0), M_PI / 2, 1e-9);
    EXPECT_NEAR(startAngle(1.75), M_PI, 1e-9);  // a quarter turn, counter-clockwise
    EXPECT_NEAR(startAngle(7), M_PI / 2, 1e-9);
    EXPECT_NEAR(startAngle(700 + 3.5), 3 * M_PI / 2, 1e-6);
}

TEST(HaloGeometryTest, TheLineIsOpaqueAndTheGlowFadesToNothingAt42Points) {
    const PulseState rest;
    EXPECT_NEAR(alphaAt(0.5, rest, 0.5), 1.0, 1e-9);
    EXPECT_NEAR(alphaAt(1.5, rest, 0.5), 1.0, 1e-9);
    EXPECT_LT(alphaAt(3, rest, 0.5), 0.85);
    EXPECT_GT(alphaAt(3, rest, 0.5), alphaAt(10, rest, 0.5));
    EXPECT_GT(alphaAt(41, rest, 0.5), 0);
    EXPECT_EQ(alphaAt(43, rest, 0.5), 0);
    // A strong pulse at its peak reaches 1.6 times as far.
    const PulseState peak = pulseAt(0.28 * kStrongSeconds, true);
    EXPECT_NEAR(peak.factor, kStrongFactor, 1e-9);
    EXPECT_NEAR(peak.glowOpacity, 1.0, 1e-9);
    EXPECT_GT(alphaAt(60, peak, 0.5), 0);
}

// The glow fades evenly outside the line: from one point to the next its opacity changes by little
// (the steepest part, next to the line, loses 0.05 a point), where stacked rings with hard edges
// change it in steps of up to 0.2 that show as concentric bands.
TEST(HaloGeometryTest, TheGlowFadesWithoutSteps) {
    for (const PulseState& pulse : {PulseState{}, pulseAt(0.28 * kStrongSeconds, true)}) {
        double largest = 0;
        for (double d = kLineWidth + 1.5; d < kReach; d += 1) {
            const double here = alphaAt(d, pulse, 1), next = alphaAt(d + 1, pulse, 1);
            EXPECT_LE(next, here) << d;
            largest = std::max(largest, here - next);
        }
        EXPECT_LT(largest, 0.07) << "a step of the glow at pulse factor " << pulse.factor;
    }
}

TEST(HaloGeometryTest, APulseRisesQuicklyAndSettlesBack) {
    for (const bool strong : {false, true}) {
        const double d = pulseSeconds(strong);
        EXPECT_EQ(pulseAt(0, strong).factor, 1);
        EXPECT_GT(pulseAt(0.14 * d, strong).factor, 1);
        EXPECT_EQ(pulseAt(d, strong).factor, 1);
        EXPECT_EQ(pulseAt(d, strong).glowOpacity, kGlowOpacity);
    }
    EXPECT_EQ(pulseSeconds(true), 0.5);
    EXPECT_EQ(pulseSeconds(false), 0.9);
}

TEST(HaloGeometryTest, TheWheelClosesWithoutASeam) {
    const double start = 1.0;
    EXPECT_EQ(colorAt(start, start).rgb(), colors()[0].rgb());
    EXPECT_EQ(colorAt(start + 2 * M_PI - 1e-9, start).rgb(), colors()[0].rgb());
    EXPECT_EQ(colorAt(start + 2 * M_PI * 0.4, start).rgb(), colors()[2].rgb());
}
