#include "platform/WaylandOutputs.h"

#include <gtest/gtest.h>

namespace {

// A screen as Qt 6.4 reports it: xdg-output's logical geometry, wl_output's scale.
GrabScreen asQtSees(const QString& name, QRect geometry, double scale) {
    return {name, geometry, scale, QRect(geometry.topLeft(), geometry.size() * scale), {}};
}

TEST(WaylandOutputsTest, ALogicalSizeEqualToTheModeAtScaleTwoIsTheModeHalved) {
    // Mutter's physical layout: a scale-1 monitor beside one at scale 2, both 1920×1080 pixels.
    const std::vector<WaylandOutputs::Output> outputs{{"Meta-0", {0, 0}, {1920, 1080}, {1920, 1080}, 1},
                                                      {"Meta-1", {1920, 0}, {1920, 1080}, {1920, 1080}, 2}};
    const GrabScreen plain = WaylandOutputs::corrected(asQtSees("Meta-0", {0, 0, 1920, 1080}, 1), outputs);
    EXPECT_EQ(plain.geometry, QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(plain.place.isEmpty());

    const GrabScreen fixed = WaylandOutputs::corrected(asQtSees("Meta-1", {1920, 0, 1920, 1080}, 2), outputs);
    EXPECT_EQ(fixed.geometry, QRect(1920, 0, 960, 540));
    EXPECT_EQ(fixed.scale, 2.0);
    EXPECT_EQ(fixed.pixels, QRect(1920, 0, 1920, 1080));
    EXPECT_EQ(fixed.place, QRect(1920, 0, 1920, 1080));
    EXPECT_EQ(fixed.placeInDesktop(), QRect(1920, 0, 1920, 1080));

    // A Qt that already sees through the size keeps its geometry and learns the place.
    const GrabScreen seen = WaylandOutputs::corrected(asQtSees("Meta-1", {1920, 0, 960, 540}, 2), outputs);
    EXPECT_EQ(seen.geometry, QRect(1920, 0, 960, 540));
    EXPECT_EQ(seen.pixels, QRect(1920, 0, 1920, 1080));
    EXPECT_EQ(seen.place, QRect(1920, 0, 1920, 1080));
}

TEST(WaylandOutputsTest, SoundLogicalSizesAndUnknownScreensStayAsQtSaysThem) {
    struct Case {
        const char* what;
        WaylandOutputs::Output output;
        GrabScreen screen;
    };
    const Case cases[] = {
        {"a logical size that is the mode halved (sway, KWin, Mutter's logical layout)",
         {"A", {0, 0}, {960, 540}, {1920, 1080}, 2},
         asQtSees("A", {0, 0, 960, 540}, 2)},
        {"scale 1", {"A", {0, 0}, {1920, 1080}, {1920, 1080}, 1}, asQtSees("A", {0, 0, 1920, 1080}, 1)},
        {"another output's name", {"B", {0, 0}, {1920, 1080}, {1920, 1080}, 2}, asQtSees("A", {0, 0, 1920, 1080}, 2)},
        {"a screen Qt no longer places there",
         {"A", {0, 0}, {1920, 1080}, {1920, 1080}, 2},
         asQtSees("A", {100, 0, 1920, 1080}, 2)},
        {"no mode told", {"A", {0, 0}, {1920, 1080}, {}, 2}, asQtSees("A", {0, 0, 1920, 1080}, 2)},
    };
    for (const Case& c : cases) {
        const GrabScreen got = WaylandOutputs::corrected(c.screen, {c.output});
        EXPECT_EQ(got.geometry, c.screen.geometry) << c.what;
        EXPECT_EQ(got.pixels, c.screen.pixels) << c.what;
        EXPECT_TRUE(got.place.isEmpty()) << c.what;
    }
}

}  // namespace
