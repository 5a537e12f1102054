// Delayed captures in the running agent on a real X server with a real tray (trayer): from
// `glimmerly --capture --delay`, and from the tray menu's "Capture in 3 s" and "Capture in 10 s",
// counted down each second (the agent's log says what the tooltip shows) and cancelled from the
// same menu. The overlays must not open before the time; when they open is read from the X server.
#include "XSessionEnvironment.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QList<QRect> monitors{QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 800)};

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = monitors;
    o.tray = true;
    return o;
}()));

bool overlaysOpen() {
    return XSession::waitUntil([] { return session().agentWindows().size() == monitors.size(); });
}

void closeOverlays() {
    session().key(QStringLiteral("Escape"));
    ASSERT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); })) << "Escape left overlays open";
}

int count(const QString& line) { return session().countLog(line); }

// Watches the agent's windows from `start` until the overlays open: they must not have opened in any
// look that ended before `start + wait`. Fails the test when they open early, never, or when no look
// fell within the last half of the wait (the watch would then prove nothing).
void expectOverlaysNoSoonerThan(Clock::time_point start, std::chrono::milliseconds wait) {
    bool lookedLate = false;
    bool opened = false;
    const Clock::time_point giveUp = start + wait + 10s;
    while (Clock::now() < giveUp) {
        const qsizetype windows = session().agentWindows().size();
        const Clock::time_point looked = Clock::now();
        if (windows == monitors.size()) {
            EXPECT_GE(looked - start, wait) << "the overlays opened before the time";
            opened = true;
            break;
        }
        if (looked - start < wait && looked - start >= wait / 2) lookedLate = true;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(opened) << "no capture after the time";
    EXPECT_TRUE(lookedLate) << "no look at the windows shortly before the time";
}

QRect menuRect;

// Opens the tray menu with a right click on the docked icon; its height tells how many items show.
bool openMenu() {
    QRect icon;
    XSession::waitUntil([&] { return !(icon = session().trayIcon()).isEmpty(); }, 10s);
    if (icon.isEmpty()) {
        ADD_FAILURE() << "the agent's icon is not docked in the tray";
        return false;
    }
    session().movePointer(icon.center());
    session().xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QList<XWindow> menu;
    if (!XSession::waitUntil([&] { return (menu = session().agentWindows()).size() == 1; })) {
        ADD_FAILURE() << "no menu opened";
        return false;
    }
    menuRect = menu[0].geometry;
    // Off the menu, so that only the keys light its items.
    session().movePointer(monitors.last().center());
    // A menu that has just been mapped may not hold the keyboard yet: keys sent at once are lost. It
    // does once it has painted (two looks agree on something other than one colour), and a moment on.
    XSession::waitUntil([] {
        const QImage before = session().screenshot().copy(menuRect);
        std::this_thread::sleep_for(100ms);
        const QImage after = session().screenshot().copy(menuRect);
        return after == before && after.pixel(0, 0) != after.pixel(after.width() / 2, after.height() / 2);
    });
    std::this_thread::sleep_for(150ms);
    return true;
}

// Chooses the menu's n-th shown item from the top (1 is Capture) with the keyboard.
void choose(int n) {
    for (int i = 0; i < n; ++i) session().key(QStringLiteral("Down"));
    session().key(QStringLiteral("Return"));
}

void closeMenu() {
    session().key(QStringLiteral("Escape"));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); })) << "the menu stayed open";
}

// The height of the menu while nothing waits, and whether the agent says nothing waits.
int idleMenuHeight = 0;

int menuHeightNow() {
    if (!openMenu()) return 0;
    const int height = menuRect.height();
    closeMenu();
    return height;
}

// The counted seconds of the agent's last wait, in the order they were counted.
QStringList countedSince(int lineIndex) {
    QStringList counted;
    const QStringList lines = session().logLines();
    for (qsizetype i = lineIndex; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("captura diferida: faltan "))) counted.append(lines[i].mid(25));
    return counted;
}

TEST(DelayedCaptureE2E, TheCommandLineDelayOpensTheOverlaysNoSooner) {
    REQUIRE_X_SESSION();
    idleMenuHeight = menuHeightNow();
    ASSERT_GT(idleMenuHeight, 0);
    const qsizetype lines = session().logLines().size();
    const Clock::time_point sent = Clock::now();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture"), QStringLiteral("--delay"), QStringLiteral("1")}), 0);
    expectOverlaysNoSoonerThan(sent, 1000ms);
    EXPECT_EQ(countedSince(int(lines)).join(u',').toStdString(), "1 s");
    closeOverlays();
}

TEST(DelayedCaptureE2E, CaptureInThreeSecondsCountsDownAndCaptures) {
    REQUIRE_X_SESSION();
    ASSERT_TRUE(openMenu());
    const qsizetype lines = session().logLines().size();
    session().key(QStringLiteral("Down"));
    session().key(QStringLiteral("Down"));
    const Clock::time_point chosen = Clock::now();
    session().key(QStringLiteral("Return"));
    expectOverlaysNoSoonerThan(chosen, 3000ms);
    // Each second was shown as it began; the count ends with the capture.
    EXPECT_EQ(countedSince(int(lines)).join(u',').toStdString(), "3 s,2 s,1 s");
    EXPECT_EQ(count(QStringLiteral("captura diferida: ahora")), 2);
    closeOverlays();
    EXPECT_EQ(menuHeightNow(), idleMenuHeight) << "the cancel item still shows";
}

// The shortcut (or a plain capture) does not wait for a delayed one: it captures now and ends the
// wait.
TEST(DelayedCaptureE2E, TheShortcutDuringAWaitCapturesAtOnceAndEndsTheWait) {
    REQUIRE_X_SESSION();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture"), QStringLiteral("--delay"), QStringLiteral("30")}),
              0);
    ASSERT_TRUE(XSession::waitUntil([] { return count(QStringLiteral("captura diferida: faltan 30 s")) == 1; }));
    ASSERT_TRUE(session().key(QStringLiteral("super+shift+x")));
    EXPECT_TRUE(overlaysOpen()) << "the shortcut waited";
    EXPECT_EQ(count(QStringLiteral("captura diferida adelantada")), 1);
    closeOverlays();
    EXPECT_EQ(menuHeightNow(), idleMenuHeight) << "a wait is still shown";
}

// The latest request is the one the user means: it replaces the waiting one.
TEST(DelayedCaptureE2E, ASecondDelayedRequestReplacesTheWaitingOne) {
    REQUIRE_X_SESSION();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture"), QStringLiteral("--delay"), QStringLiteral("30")}),
              0);
    ASSERT_TRUE(XSession::waitUntil([] { return count(QStringLiteral("captura diferida: faltan 30 s")) == 2; }));
    const Clock::time_point sent = Clock::now();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture"), QStringLiteral("--delay"), QStringLiteral("1.5")}),
              0);
    expectOverlaysNoSoonerThan(sent, 1500ms);
    EXPECT_EQ(count(QStringLiteral("captura diferida 1.5 s (sustituye a la que esperaba)")), 1);
    closeOverlays();
    EXPECT_EQ(menuHeightNow(), idleMenuHeight) << "the replaced wait is still shown";
}

// While a capture waits the menu has one more item, which cancels it: nothing opens after the time.
// The menu as it is then is kept for the documentation.
TEST(DelayedCaptureE2E, TheCancelItemShowsWhileACaptureWaitsAndCancelsIt) {
    REQUIRE_X_SESSION();
    ASSERT_TRUE(openMenu());
    const int captures = count(QStringLiteral("captura diferida: ahora"));
    const Clock::time_point chosen = Clock::now();
    choose(3);  // Capture in 10 s
    ASSERT_TRUE(XSession::waitUntil([] { return count(QStringLiteral("captura diferida: faltan 10 s")) == 1; }));
    ASSERT_TRUE(openMenu());
    EXPECT_GT(menuRect.height(), idleMenuHeight) << "no cancel item";
    session().key(QStringLiteral("Down"));
    session().key(QStringLiteral("Down"));
    session().key(QStringLiteral("Down"));
    session().key(QStringLiteral("Down"));
    std::this_thread::sleep_for(300ms);
    const QString folder = QStringLiteral(GLIMMERLY_E2E_OUTPUT);
    QDir().mkpath(folder);
    session()
        .screenshot()
        .copy(QRect(0, 0, menuRect.right() + 24, menuRect.bottom() + 24))
        .save(folder + QStringLiteral("/delayed-capture-menu.png"));
    session().key(QStringLiteral("Return"));
    ASSERT_TRUE(XSession::waitUntil([] { return count(QStringLiteral("captura diferida cancelada")) == 1; }));
    std::this_thread::sleep_until(chosen + 10500ms);
    EXPECT_TRUE(session().agentWindows().isEmpty()) << "a window opened after the time";
    EXPECT_EQ(count(QStringLiteral("captura diferida: ahora")), captures) << "captured after all";
    EXPECT_EQ(menuHeightNow(), idleMenuHeight) << "the cancel item still shows";
}

// --quit while a capture waits ends the agent as at any other time, without a capture.
TEST(DelayedCaptureE2E, QuitWhileACaptureWaitsEndsTheAgent) {
    REQUIRE_X_SESSION();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture"), QStringLiteral("--delay"), QStringLiteral("5")}), 0);
    ASSERT_TRUE(XSession::waitUntil([] { return count(QStringLiteral("captura diferida: faltan 5 s")) == 1; }));
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--quit")}), 0);
    EXPECT_TRUE(session().agentEnded());
}

// Without an agent, the launch becomes the agent and waits the seconds once it is up.
TEST(DelayedCaptureE2E, ALaunchWithoutAnAgentBecomesItAndWaits) {
    REQUIRE_X_SESSION();
    session().stopAgent();
    const Clock::time_point launched = Clock::now();
    ASSERT_TRUE(session().startAgent({QStringLiteral("--capture"), QStringLiteral("--delay"), QStringLiteral("2")}))
        << session().error().toStdString();
    expectOverlaysNoSoonerThan(launched, 2000ms);
    closeOverlays();
}

// Unusable seconds are refused by the launch with status 2 and one line, before any agent hears of
// them.
TEST(DelayedCaptureE2E, UnusableSecondsAreRefusedWithStatusTwo) {
    REQUIRE_X_SESSION();
    QByteArray said;
    EXPECT_EQ(
        session().runGlimmerly({QStringLiteral("--capture"), QStringLiteral("--delay"), QStringLiteral("61")}, &said),
        2);
    EXPECT_TRUE(said.contains("--delay needs seconds from 0 to 60")) << said.toStdString();
}

}  // namespace
