// A capture shortcut that cannot be had: another client holds both the stored shortcut and the
// default before the agent starts. Without a tray the agent says so in an alert whose button
// retries; once the other client lets go, the retry takes the shortcut.
#include "XSessionEnvironment.h"

#include "platform/KeyCodes.h"
#include "settings/Prefs.h"
#include "settings/Shortcut.h"

#include <gtest/gtest.h>

namespace {

const Shortcut stored{5, Shortcut::control | Shortcut::option};  // Ctrl+Alt+G

struct Grab {
    uint8_t keycode;
    uint16_t modifiers;
};

Grab grabOf(const Shortcut& s) {
    return {uint8_t(*KeyCodes::xKeycodeFor(s.keyCode)), uint16_t(KeyCodes::xModifiersFor(s.modifiers))};
}

XSessionOptions options() {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 1024, 768)};
    o.beforeAgent = [](XSession& s) {
        qputenv("XDG_CONFIG_HOME", s.environment().value(QStringLiteral("XDG_CONFIG_HOME")).toLocal8Bit());
        EXPECT_EQ(Prefs::setShortcut(stored), std::nullopt);
        for (const Shortcut& taken : {stored, Shortcut::defaultShortcut()}) {
            const Grab g = grabOf(taken);
            s.grabKey(g.keycode, g.modifiers);
        }
    };
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

bool alertShown() {
    return XSession::waitUntil([] {
        const QList<XWindow> windows = session().agentWindows();
        return windows.size() == 1 && windows.front().geometry.width() < 1024
               && session().inputFocus() == windows.front().id;
    });
}

TEST(HotKeyE2E, AShortcutHeldElsewhereIsToldAndARetryTakesItOnceFree) {
    REQUIRE_X_SESSION();
    ASSERT_TRUE(alertShown()) << "the user was not told";
    EXPECT_EQ(session().countLog(QStringLiteral("registro de atajo")), 1);

    // Retried while still held: told again.
    ASSERT_TRUE(session().key(QStringLiteral("Return")));
    EXPECT_TRUE(XSession::waitUntil([] { return session().countLog(QStringLiteral("registro de atajo")) == 2; }));
    ASSERT_TRUE(alertShown()) << "a failed retry says so too";

    for (const Shortcut& taken : {stored, Shortcut::defaultShortcut()}) {
        const Grab g = grabOf(taken);
        xcb_ungrab_key(session().connection(), g.keycode, session().root(), g.modifiers);
    }
    session().sync();
    ASSERT_TRUE(session().key(QStringLiteral("Return")));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); }));
    EXPECT_TRUE(XSession::waitUntil([] { return session().countLog(QStringLiteral("registro de atajo")) == 3; }));
    EXPECT_EQ(session().logLines().filter(QStringLiteral("registro de atajo")).last(),
              QStringLiteral("registro de atajo ") + stored.display() + QStringLiteral(" -> OK"));

    ASSERT_TRUE(session().key(QStringLiteral("ctrl+alt+g")));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().size() == 1; }))
        << "the shortcut opened no overlay";
    EXPECT_TRUE(XSession::waitUntil([] { return session().focusIn(session().agentWindows()); }))
        << "the overlay did not take the keyboard";
    ASSERT_TRUE(session().key(QStringLiteral("Escape")));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); }));
}

}  // namespace
