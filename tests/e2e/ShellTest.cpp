// The agent on a real X server: the shortcut, the frozen overlays, the single instance. The same
// tests run without a window manager, under openbox, and at scale 2 (see shell.cmake).
#include "Pattern.h"
#include "XSessionEnvironment.h"

#include "platform/KeyCodes.h"
#include "settings/Prefs.h"
#include "settings/SettingsStore.h"
#include "settings/Shortcut.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

constexpr const char* hotKey = "super+shift+x";  // the default shortcut, Shift+Super+X
// The stored shortcut, Ctrl+Alt+G, which another client holds before the agent starts.
const Shortcut taken{5, Shortcut::control | Shortcut::option};

XSessionOptions options() {
    XSessionOptions o;
    o.windowManager = GLIMMERLY_E2E_WINDOW_MANAGER;
    o.scale = GLIMMERLY_E2E_SCALE;
    o.beforeAgent = [](XSession& s) {
        qputenv("GLIMMERLY_IDIOMA", "en");
        qputenv("XDG_CONFIG_HOME", s.environment().value(QStringLiteral("XDG_CONFIG_HOME")).toLocal8Bit());
        EXPECT_EQ(Prefs::setShortcut(taken), std::nullopt);
        s.grabKey(uint8_t(*KeyCodes::xKeycodeFor(taken.keyCode)), KeyCodes::xModifiersFor(taken.modifiers));
    };
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

QList<QRect> monitors() { return session().options().monitors; }

QPoint centreOf(const QRect& r) { return r.center(); }

QList<QRect> geometries(const QList<XWindow>& windows) {
    QList<QRect> rects;
    for (const XWindow& w : windows) rects.append(w.geometry);
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    return rects;
}

bool overlaysOpen(qsizetype count) {
    return XSession::waitUntil([count] { return session().agentWindows().size() == count; });
}

QImage paintPattern(int variant) {
    QImage pattern = Pattern::make(session().screenRect(), monitors(), variant);
    session().paintRoot(pattern);
    return pattern;
}

bool showsEverywhere(const QImage& shot, const QImage& expected) {
    const QList<QRect> all = monitors();
    return std::all_of(all.begin(), all.end(), [&](const QRect& m) {
        const Pattern::Match match = Pattern::compare(shot, expected, m);
        return match.fraction >= 0.9 && match.darkening > 0.2 && Pattern::checkerIntact(shot, m, match.darkening);
    });
}

// Every monitor shows this picture, whole and at full resolution, possibly under the editor's scrim
// (a freshly mapped overlay is black until its first paint reaches the server).
void expectShows(const QImage& expected, const char* what) {
    QImage shot;
    XSession::waitUntil(
        [&] {
            shot = session().screenshot();
            return !shot.isNull() && showsEverywhere(shot, expected);
        },
        std::chrono::seconds(3));
    ASSERT_FALSE(shot.isNull()) << "no screenshot of the display";
    const bool failedBefore = testing::Test::HasFailure();
    for (const QRect& m : monitors()) {
        const Pattern::Match match = Pattern::compare(shot, expected, m);
        EXPECT_GE(match.fraction, 0.9) << what << " on the monitor at " << m.x() << "," << m.y();
        EXPECT_GT(match.darkening, 0.2) << what;
        EXPECT_TRUE(Pattern::checkerIntact(shot, m, match.darkening))
            << what << ": the fine checkerboard at " << m.x() << "," << m.y() << " is not one to one";
    }
    if (!failedBefore && testing::Test::HasFailure())
        shot.save(QStringLiteral("%1 %2-failed.png")
                      .arg(QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()),
                           QString::fromLatin1(what)));
}

xcb_window_t overlayAt(const QPoint& p) {
    for (const XWindow& w : session().agentWindows())
        if (w.geometry.contains(p)) return w.id;
    return 0;
}

void closeOverlays() {
    // Escape reaches the editor once an overlay has the keyboard, which can follow the map.
    XSession::waitUntil([] { return session().focusIn(session().agentWindows()); });
    session().key(QStringLiteral("Escape"));
    ASSERT_TRUE(overlaysOpen(0)) << "Escape left overlays open";
}

TEST(ShellE2E, StoredShortcutHeldElsewhereIsLoggedAsRefusedAndTheDefaultWorks) {
    REQUIRE_X_SESSION();
    const QStringList lines = session().logLines().filter(QStringLiteral("registro de atajo"));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.front(), QStringLiteral("registro de atajo ") + taken.display() + QStringLiteral(" -> FALLO"));

    ASSERT_TRUE(session().key(QString::fromLatin1(hotKey)));
    ASSERT_TRUE(overlaysOpen(monitors().size())) << "the default shortcut opened no overlays";
    closeOverlays();
}

TEST(ShellE2E, HotKeyFreezesEveryMonitorUntilEscape) {
    REQUIRE_X_SESSION();
    const QImage first = paintPattern(0);
    const QRect second = monitors().last();
    session().movePointer(centreOf(second));
    const int pressesBefore = session().countLog(QStringLiteral("atajo pulsado"));

    ASSERT_TRUE(session().key(QString::fromLatin1(hotKey)));
    ASSERT_TRUE(overlaysOpen(monitors().size()));
    const QList<XWindow> opened = session().agentWindows();
    EXPECT_EQ(geometries(opened), monitors()) << "each overlay covers exactly its monitor";
    // The overlay takes the keyboard once its window is up; under load that can follow the map.
    EXPECT_TRUE(XSession::waitUntil([&] { return session().inputFocus() == overlayAt(centreOf(second)); }))
        << "the overlay under the pointer has the keys";
    expectShows(first, "the frozen picture");

    const QImage repainted = paintPattern(1);
    expectShows(first, "the frozen picture after the desktop changed");

    // A press while the overlays are open is logged and changes nothing else.
    ASSERT_TRUE(session().key(QString::fromLatin1(hotKey)));
    EXPECT_TRUE(
        XSession::waitUntil([&] { return session().countLog(QStringLiteral("atajo pulsado")) == pressesBefore + 2; }));
    session().sync();
    QList<xcb_window_t> before, after;
    for (const XWindow& w : opened) before.append(w.id);
    for (const XWindow& w : session().agentWindows()) after.append(w.id);
    EXPECT_EQ(after, before);

    closeOverlays();
    expectShows(repainted, "the live desktop after Escape");

    ASSERT_TRUE(session().key(QString::fromLatin1(hotKey)));
    ASSERT_TRUE(overlaysOpen(monitors().size())) << "the next press opens the overlays again";
    expectShows(repainted, "the second capture");
    closeOverlays();
}

TEST(ShellE2E, OverlayUnderThePointerTakesTheKeyboard) {
    REQUIRE_X_SESSION();
    const QRect first = monitors().first();
    session().movePointer(centreOf(first));
    ASSERT_TRUE(session().key(QString::fromLatin1(hotKey)));
    ASSERT_TRUE(overlaysOpen(monitors().size()));
    EXPECT_TRUE(XSession::waitUntil([&] { return session().inputFocus() == overlayAt(centreOf(first)); }));
    closeOverlays();
}

// A drag on another display than the pointer's, begun as soon as the overlays are mapped: the
// overlay with the selection has the keyboard, so Return copies it.
// A drag on another display than the pointer's, begun as soon as its overlay is mapped (the
// pointer's overlay may map after it): the overlay with the selection has the keyboard, so Return
// copies it.
TEST(ShellE2E, AQuickDragOnAnotherDisplayTakesTheKeyboardThere) {
    REQUIRE_X_SESSION();
    const QRect first = monitors().first(), second = monitors().last();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        session().movePointer(centreOf(second));
        const int copies = session().countLog(QStringLiteral("copiado "));
        ASSERT_TRUE(session().key(QString::fromLatin1(hotKey)));
        ASSERT_TRUE(XSession::waitUntil([&] { return overlayAt(centreOf(first)) != 0; }));
        const QPoint from = centreOf(first) - QPoint(200, 150), to = centreOf(first) + QPoint(200, 150);
        ASSERT_TRUE(session().xdotool({QStringLiteral("mousemove"), QString::number(from.x()),
                                       QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                                       QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                                       QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(overlaysOpen(monitors().size()));
        EXPECT_TRUE(XSession::waitUntil([&] { return session().inputFocus() == overlayAt(centreOf(first)); }))
            << "the keyboard stayed elsewhere";
        ASSERT_TRUE(session().key(QStringLiteral("Return")));
        EXPECT_TRUE(XSession::waitUntil([&] { return session().countLog(QStringLiteral("copiado ")) > copies; }))
            << "Return copied nothing";
        if (!overlaysOpen(0)) closeOverlays();
    }
}

TEST(ShellE2E, CaptureCommandOpensTheOverlaysOfTheRunningAgent) {
    REQUIRE_X_SESSION();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture")}), 0);
    ASSERT_TRUE(overlaysOpen(monitors().size()));
    QList<XWindow> opened = session().agentWindows();
    EXPECT_EQ(geometries(opened), monitors());

    // A second request while the overlays are open changes nothing.
    const int requests = session().countLog(QStringLiteral("orden capturar"));
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture")}), 0);
    EXPECT_TRUE(
        XSession::waitUntil([&] { return session().countLog(QStringLiteral("orden capturar")) == requests + 1; }));
    EXPECT_EQ(session().agentWindows().size(), opened.size());

    QByteArray said;
    EXPECT_EQ(session().runGlimmerly({}, &said), 0) << "a plain second launch only tells that one runs";
    EXPECT_FALSE(said.trimmed().isEmpty());
    EXPECT_TRUE(session().agentRunning());
    closeOverlays();
}

TEST(ShellE2E, UnknownOptionPrintsUsageAndExitsWith2) {
    REQUIRE_X_SESSION();
    QByteArray said;
    EXPECT_EQ(session().runGlimmerly({QStringLiteral("--nonsense")}, &said), 2);
    EXPECT_TRUE(said.startsWith("glimmerly: Unknown option: --nonsense\n")) << said.toStdString();
    EXPECT_TRUE(said.contains("--capture")) << said.toStdString();
    EXPECT_TRUE(session().agentRunning());

    // Two developer modes at once: the second is no picture for the first.
    const QString out = session().homeDir() + QStringLiteral("/modes");
    EXPECT_EQ(session().runGlimmerly({QStringLiteral("--demo"), QStringLiteral("--selftest"), out}, &said), 2);
    EXPECT_EQ(said, "glimmerly: --demo and --selftest don't go together\n");
    EXPECT_FALSE(QFile::exists(out)) << "a mode ran";

    // A picture on standard output is refused where that output is a terminal (script gives the
    // command one); redirected, it is written.
    EXPECT_EQ(session().run(
                  QStringLiteral("script"),
                  {"-qec", session().program() + QStringLiteral(" -platform xcb --screenshot -"), "/dev/null"}, &said),
              2)
        << said.toStdString();
    EXPECT_TRUE(said.contains("glimmerly: --screenshot - writes the picture to standard output: redirect it"))
        << said.toStdString();
    EXPECT_EQ(session().runGlimmerly({QStringLiteral("--screenshot"), QStringLiteral("-")}, &said), 0);
    EXPECT_TRUE(said.startsWith("\x89PNG")) << said.left(40).toStdString();

    // Qt's own options go to Qt.
    EXPECT_EQ(session().runGlimmerly({QStringLiteral("-platform"), QStringLiteral("xcb")}, &said), 0)
        << said.toStdString();
    EXPECT_TRUE(said.contains("already running")) << said.toStdString();
    EXPECT_EQ(session().runGlimmerly({QStringLiteral("-display"), session().display()}, &said), 0)
        << said.toStdString();
}

QByteArray storedSettings() {
    QFile file(SettingsStore::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The system's requests to end, from a logout (SIGHUP, SIGTERM), kill or Ctrl+C (SIGINT), end the
// agent as --quit does, even with a capture on screen: status 0 (under the sanitizers: nothing
// leaked) and the settings as they were.
TEST(ShellE2E, TheSystemsRequestsToEndQuitCleanly) {
    REQUIRE_X_SESSION();
    const QByteArray settings = storedSettings();
    ASSERT_TRUE(settings.contains("shortcut")) << "the stored shortcut is in the settings file";
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        if (!session().agentRunning()) {
            ASSERT_TRUE(session().startAgent()) << session().error().toStdString();
        }
        ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture")}), 0);
        ASSERT_TRUE(overlaysOpen(monitors().size()));
        ASSERT_EQ(::kill(pid_t(session().agentPid()), signal), 0);
        EXPECT_TRUE(session().agentEnded());
        EXPECT_EQ(session().countLog(QStringLiteral("señal SIG") + QString::fromLatin1(sigabbrev_np(signal))), 1);
        EXPECT_EQ(storedSettings(), settings);
    }
    ASSERT_TRUE(session().startAgent()) << session().error().toStdString();
}

// Last: it ends the agent that the tests above share.
TEST(ShellE2E, QuitCommandEndsTheAgent) {
    REQUIRE_X_SESSION();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--quit")}), 0);
    EXPECT_TRUE(session().agentEnded());
    EXPECT_EQ(session().runGlimmerly({QStringLiteral("--quit")}), 1) << "no agent is left to quit";
}

}  // namespace
