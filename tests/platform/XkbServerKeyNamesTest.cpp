#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"
#include "platform/ScopedEnv.h"
#include "platform/XkbKeyNames.h"

#include "XSession.h"
#include "XSessionEnvironment.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// The shared virtual display of the end-to-end tests, without the agent (its keymap: evdev rules,
// US layout).
const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.startAgent = false;
    return o;
}()));

class XServer : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_X_SESSION(); }
    const QByteArray display = session().display().toLocal8Bit();
};

uint32_t x(uint32_t macKeyCode) { return KeyCodes::xKeycodeFor(macKeyCode).value(); }

}  // namespace

TEST_F(XServer, TheServersKeymapNamesKeys) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const auto layout = XkbKeyNames::fromServer(connection);
    ASSERT_TRUE(layout);
    EXPECT_EQ(XkbKeyNames::name(layout->keymap.get(), layout->active, x(7)), QStringLiteral("X"));
    EXPECT_EQ(XkbKeyNames::name(layout->keymap.get(), layout->active, x(12)), QStringLiteral("Q"));
    xcb_disconnect(connection);
}

TEST_F(XServer, TheServerIsPreferredToTheEnvironment) {
    const ScopedEnv env("DISPLAY", display);
    const ScopedEnv layout("XKB_DEFAULT_LAYOUT", "fr");
    EXPECT_EQ(KeyNames::inCurrentLayout(x(12)), QStringLiteral("Q"));
}

TEST(XServerMissing, AnUnreachableServerFallsBackToTheEnvironment) {
    const ScopedEnv env("DISPLAY", ":4093");
    const ScopedEnv rules("XKB_DEFAULT_RULES", "evdev");
    const ScopedEnv layout("XKB_DEFAULT_LAYOUT", "fr");
    EXPECT_EQ(KeyNames::inCurrentLayout(x(12)), QStringLiteral("A"));
    EXPECT_FALSE(XkbKeyNames::fromServer(nullptr));
}
