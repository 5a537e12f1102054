// The agent's first start, with a tray (trayer) and without one (GLIMMERLY_E2E_TRAY): it says once
// where Glimmerly went and how to capture, from the tray icon or in an alert; a later start says
// nothing.
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 1024, 600)};
    o.tray = GLIMMERLY_E2E_TRAY;
    o.firstLaunch = true;
    return o;
}()));

const QString said = GLIMMERLY_E2E_TRAY ? QStringLiteral("bienvenida: bandeja") : QStringLiteral("bienvenida: aviso");

}  // namespace

TEST(WelcomeE2E, TheFirstStartSaysWhereGlimmerlyWentOnce) {
    REQUIRE_X_SESSION();
    XSession& s = session();
    QList<XWindow> shown;
    ASSERT_TRUE(XSession::waitUntil([&] { return !(shown = s.agentWindows()).isEmpty(); }))
        << "nothing told where Glimmerly went";
    EXPECT_EQ(s.countLog(said), 1);
    // The word stands near the tray icon, at the top of the screen, or in the middle as an alert.
    const QRect where = shown.first().geometry;
    if (GLIMMERLY_E2E_TRAY)
        EXPECT_LT(where.top(), 200) << "far from the tray";
    else
        EXPECT_TRUE(where.contains(s.screenRect().center())) << "not an alert in the middle";

    s.stopAgent();
    ASSERT_TRUE(s.startAgent());
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(s.agentWindows().isEmpty()) << "the second start said it again";
    EXPECT_EQ(s.countLog(said), 1);
}
