// The shortcut recorder under a window manager (openbox), beside another program's window: the
// user starts recording, then clicks into the other program and types there.
#include "XSessionEnvironment.h"

#include "platform/KeyCodes.h"
#include "settings/Prefs.h"
#include "settings/SettingsStore.h"
#include "settings/Shortcut.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString settingsTitle = QStringLiteral("Glimmerly Settings");

XSessionOptions options() {
    XSessionOptions o;
    o.windowManager = true;
    o.monitors = {QRect(0, 0, 1280, 720)};
    o.beforeAgent = [](XSession& s) {
        qputenv("GLIMMERLY_IDIOMA", "en");
        qputenv("XDG_CONFIG_HOME", s.environment().value(QStringLiteral("XDG_CONFIG_HOME")).toLocal8Bit());
    };
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

std::optional<XWindow> settingsWindow() {
    for (const XWindow& w : session().agentWindows())
        if (w.name == settingsTitle) return w;
    return std::nullopt;
}

QByteArray storeText() {
    QFile file(SettingsStore::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the agent holds the capture shortcut now: a key another client cannot take.
bool agentHoldsShortcut() {
    const Shortcut s = Prefs::shortcut();
    const uint8_t key = uint8_t(*KeyCodes::xKeycodeFor(s.keyCode));
    const uint16_t mods = KeyCodes::xModifiersFor(s.modifiers);
    if (!session().grabKey(key, mods)) return true;
    xcb_ungrab_key(session().connection(), key, session().root(), mods);
    session().sync();
    return false;
}

// Another program's window, made by this test over its own connection: what it is typed. Larger
// than the settings window each way, so that some of it shows wherever the two are placed.
constexpr QSize otherSize(600, 450);

class OtherProgram {
public:
    explicit OtherProgram(const QString& display)
        : c(xcb_connect(display.toLocal8Bit().constData(), nullptr)), w(xcb_generate_id(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 40, 40, otherSize.width(), otherSize.height(), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(c, w);
        xcb_flush(c);
    }
    ~OtherProgram() { xcb_disconnect(c); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    xcb_window_t id() const { return w; }
    // The middle of the window on the screen, once the window manager has put it there.
    QPoint centre() {
        const auto reply = xcb_translate_coordinates_reply(
            c,
            xcb_translate_coordinates(c, w, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                                      int16_t(otherSize.width() / 2), int16_t(otherSize.height() / 2)),
            nullptr);
        const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
        free(reply);
        return at;
    }
    // Key presses received so far (the modifiers of the last one in `state`).
    int keyPresses(uint16_t* state = nullptr) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                ++presses;
                lastState = reinterpret_cast<xcb_key_press_event_t*>(event)->state;
            }
            free(event);
        }
        if (state) *state = lastState;
        return presses;
    }

private:
    xcb_connection_t* c;
    xcb_window_t w;
    int presses = 0;
    uint16_t lastState = 0;
};

}  // namespace

// Recording lets the agent's own shortcut go (another client could take it); the click into the
// other program ends recording as Escape would: the shortcut is taken back, Ctrl+C typed there
// reaches that program and is not recorded, and the shortcut still captures.
TEST(RecorderFocusE2E, RecordingEndsWhenTheUserGoesToAnotherProgram) {
    REQUIRE_X_SESSION();
    OtherProgram other(session().display());
    ASSERT_TRUE(XSession::waitUntil([&] { return !other.centre().isNull(); }));
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--settings")}), 0);
    ASSERT_TRUE(XSession::waitUntil([] { return settingsWindow().has_value(); })) << "no settings window";
    const QByteArray storedBefore = storeText();
    // The recorder is the window's first control and has the keyboard focus.
    ASSERT_TRUE(XSession::waitUntil([] { return session().inputFocus() == settingsWindow()->id; }));
    ASSERT_TRUE(session().key(QStringLiteral("space")));
    ASSERT_TRUE(XSession::waitUntil([] { return !agentHoldsShortcut(); })) << "recording did not start";

    const QRect settings = settingsWindow()->geometry;
    // A point of the other window that the settings window does not cover.
    const QRect otherArea(other.centre() - QPoint(otherSize.width() / 2, otherSize.height() / 2), otherSize);
    QPoint into = otherArea.center();
    for (const QPoint corner :
         {otherArea.topLeft(), otherArea.topRight(), otherArea.bottomLeft(), otherArea.bottomRight()})
        if (settings.contains(into)) into = corner + (otherArea.center() - corner) / 10;
    ASSERT_FALSE(settings.contains(into));
    ASSERT_TRUE(session().movePointer(into) && session().xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(XSession::waitUntil([&] { return session().inputFocus() == other.id(); }))
        << "the window manager did not focus the other program";
    EXPECT_TRUE(XSession::waitUntil([] { return agentHoldsShortcut(); })) << "recording goes on";
    ASSERT_TRUE(session().key(QStringLiteral("ctrl+c")));
    uint16_t state = 0;
    EXPECT_TRUE(XSession::waitUntil([&] { return other.keyPresses(&state) >= 1; })) << "the keys did not reach it";
    EXPECT_TRUE(state & XCB_MOD_MASK_CONTROL);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(storeText(), storedBefore) << "Ctrl+C became the shortcut";
    EXPECT_EQ(session().countLog(QStringLiteral("registro de atajo Ctrl+C")), 0);

    ASSERT_TRUE(session().key(QStringLiteral("super+shift+x")));
    const auto overlay = [] {
        const QList<XWindow> windows = session().agentWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [](const XWindow& w) { return w.geometry == session().options().monitors.first(); });
    };
    EXPECT_TRUE(XSession::waitUntil(overlay)) << "the shortcut does not capture";
    session().key(QStringLiteral("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return !overlay(); }));
}
