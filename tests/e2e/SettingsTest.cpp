// The settings window in the running agent on a real X server with a real tray: opened from the
// tray menu, a second launch and "--settings"; shortcuts recorded with real key presses; the login
// box against the autostart entry.
#include "XSessionEnvironment.h"

#include "platform/KeyCodes.h"
#include "settings/Prefs.h"
#include "settings/SettingsStore.h"
#include "settings/Shortcut.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString defaultKeys = QStringLiteral("super+shift+x");
// Held by another X client before the agent starts.
const Shortcut taken{5, Shortcut::control | Shortcut::option};  // Ctrl+Alt+G
const Shortcut ctrlAltK{40, Shortcut::control | Shortcut::option};
const QString settingsTitle = QStringLiteral("Glimmerly Settings");

XSessionOptions options() {
    XSessionOptions o;
    o.tray = true;
    o.beforeAgent = [](XSession& s) {
        qputenv("GLIMMERLY_IDIOMA", "en");
        qputenv("XDG_CONFIG_HOME", s.environment().value(QStringLiteral("XDG_CONFIG_HOME")).toLocal8Bit());
        s.grabKey(uint8_t(*KeyCodes::xKeycodeFor(taken.keyCode)), KeyCodes::xModifiersFor(taken.modifiers));
    };
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

// The agent's windows other than the settings window (its menu, or the overlays of a capture).
QList<XWindow> otherWindows() {
    QList<XWindow> others;
    for (const XWindow& w : session().agentWindows())
        if (w.name != settingsTitle) others.append(w);
    return others;
}

std::optional<XWindow> settingsWindow() {
    for (const XWindow& w : session().agentWindows())
        if (w.name == settingsTitle) return w;
    return std::nullopt;
}

// The settings window once it is on screen: a capture hides it and it is mapped again a moment after
// the overlays closed.
std::optional<XWindow> shownSettingsWindow() {
    std::optional<XWindow> window;
    XSession::waitUntil([&] { return (window = settingsWindow()).has_value(); });
    return window;
}

bool overlaysOpen() {
    return XSession::waitUntil([] { return otherWindows().size() == session().options().monitors.size(); });
}

void closeOverlays() {
    // Escape reaches the editor once an overlay has the keyboard, which can follow the map.
    XSession::waitUntil([] { return session().focusIn(otherWindows()); });
    session().key(QStringLiteral("Escape"));
    ASSERT_TRUE(XSession::waitUntil([] { return otherWindows().isEmpty(); })) << "Escape left overlays open";
}

// The rows of the settings window that hold something, top to bottom, each with the leftmost column
// that is not background: the shortcut's title, the recorder, the status line, the login box; the
// saving section's title, its folder, its name, the name's help line and the box; the footer.
// Rows stand 8 points apart or more; the lines of one wrapped text are closer and make one row.
constexpr int rowCount = 10;
enum Row { recorderRow = 1, statusRow = 2, loginRow = 3, nameRow = 6, nameStatusRow = 7, askRow = 8 };
constexpr int lineGap = 5;
struct Band {
    int top = 0, bottom = 0, left = 0;
    int middle() const { return (top + bottom) / 2; }
};

QList<Band> bands(const QImage& window) {
    const QRgb background = window.pixel(2, window.height() - 2);
    QList<Band> found;
    for (int y = 0; y < window.height(); ++y) {
        int left = -1;
        for (int x = 0; x < window.width() && left < 0; ++x)
            if (window.pixel(x, y) != background) left = x;
        if (left < 0) continue;
        if (!found.isEmpty() && found.last().bottom >= y - 1 - lineGap) {
            found.last().bottom = y;
            found.last().left = std::min(found.last().left, left);
        } else {
            found.append({y, y, left});
        }
    }
    return found;
}

struct Layout {
    QRect window;
    QList<Band> rows;
    QImage shot;
    QPoint recorder() const {
        return window.topLeft() + QPoint(rows[recorderRow].left + 80, rows[recorderRow].middle());
    }
    QPoint loginBox() const { return window.topLeft() + QPoint(rows[loginRow].left + 6, rows[loginRow].middle()); }
    // The name's line starts after the label column, a third of the way across.
    QPoint nameField() const { return window.topLeft() + QPoint(window.width() * 2 / 3, rows[nameRow].middle()); }
    QPoint askBox() const { return window.topLeft() + QPoint(rows[askRow].left + 6, rows[askRow].middle()); }
    QImage row(int i) const { return shot.copy(0, rows[i].top, shot.width(), rows[i].bottom - rows[i].top + 1); }
};

// The settings window as it is on screen; fails the test when it is not open.
Layout layout() {
    Layout l;
    const std::optional<XWindow> window = shownSettingsWindow();
    EXPECT_TRUE(window) << "the settings window is not open";
    if (!window) return l;
    l.window = window->geometry;
    // A freshly mapped window is black until its first paint reaches the server, and a change is
    // painted a moment after it happened: the window is read once two looks agree.
    XSession::waitUntil([&] {
        const QImage before = session().screenshot().copy(l.window);
        std::this_thread::sleep_for(50ms);
        l.shot = session().screenshot().copy(l.window);
        l.rows = bands(l.shot);
        return l.shot == before && l.rows.size() == rowCount;
    });
    QString found;
    for (const Band& b : l.rows) found += QStringLiteral(" %1-%2").arg(b.top).arg(b.bottom);
    EXPECT_EQ(l.rows.size(), rowCount) << "title, recorder, status, login box, the saving section's five rows, footer;"
                                       << " found" << found.toStdString();
    return l;
}

bool click(const QPoint& where, int button = 1) {
    return session().movePointer(where) && session().xdotool({QStringLiteral("click"), QString::number(button)});
}

// Whether a row shows red text (a refusal): the status line unless told otherwise.
bool statusIsRed(const Layout& l, int row = statusRow) {
    const QImage status = l.row(row);
    for (int y = 0; y < status.height(); ++y)
        for (int x = 0; x < status.width(); ++x) {
            const QColor c = status.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 120 && c.blue() < 110) return true;
        }
    return false;
}

// Records a combination: a click on the recorder, then the keys as xdotool names them.
void record(const QStringList& keys) {
    const Layout l = layout();
    ASSERT_EQ(l.rows.size(), rowCount);
    ASSERT_TRUE(click(l.recorder()));
    // The recorder has the keyboard once the prompt replaced the shortcut on the button.
    const QImage idle = l.row(recorderRow);
    ASSERT_TRUE(XSession::waitUntil([&] { return layout().row(recorderRow) != idle; })) << "the recorder did not start";
    for (const QString& k : keys) ASSERT_TRUE(session().key(k));
}

// The menu window and how it looks once two looks agree (its first paint, or a change, has reached
// the server).
QImage settledLook(const QRect& where) {
    QImage shot;
    XSession::waitUntil([&] {
        const QImage before = session().screenshot().copy(where);
        std::this_thread::sleep_for(100ms);
        shot = session().screenshot().copy(where);
        return shot == before && !shot.isNull();
    });
    return shot;
}

QRect menuRect;

// The tray menu as it looks when opened with a right click on the icon.
QImage openMenu() {
    QRect icon;
    XSession::waitUntil([&] { return !(icon = session().trayIcon()).isEmpty(); });
    EXPECT_FALSE(icon.isEmpty()) << "the agent's icon is not docked in the tray";
    if (icon.isEmpty()) return {};
    EXPECT_TRUE(click(icon.center(), 3));
    QList<XWindow> menu;
    EXPECT_TRUE(XSession::waitUntil([&] { return (menu = otherWindows()).size() == 1; })) << "no menu opened";
    if (menu.size() != 1) return {};
    // Keys reach the menu once it holds the keyboard, which can follow its map.
    EXPECT_TRUE(XSession::waitUntil([] { return session().keyboardGrabbed(); })) << "the menu has not the keyboard";
    menuRect = menu[0].geometry;
    return settledLook(menuRect);
}

void closeMenu() {
    session().key(QStringLiteral("Escape"));
    EXPECT_TRUE(XSession::waitUntil([] { return otherWindows().isEmpty(); })) << "the menu stayed open";
}

int count(const QString& line) { return session().countLog(line); }

bool noCaptureAfter(const QString& keys) {
    const int presses = count(QStringLiteral("atajo pulsado"));
    session().key(keys);
    std::this_thread::sleep_for(700ms);
    return count(QStringLiteral("atajo pulsado")) == presses && otherWindows().isEmpty();
}

QByteArray storeText() {
    QFile file(SettingsStore::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Set by the first test: the menu as it looks with the default shortcut in its first item, and the
// window's help line as it first opened.
QImage defaultMenu;
QImage defaultRecorder;
QImage helpLine;

TEST(SettingsE2E, TheTrayMenuOpensTheSettingsWindow) {
    REQUIRE_X_SESSION();
    defaultMenu = openMenu();
    ASSERT_FALSE(defaultMenu.isNull());
    // Settings… is the fourth item (after the three captures and a separator): four steps down light
    // it up, which shows where it is, and a click on it chooses it.
    for (int step = 0; step < 4; ++step) session().key(QStringLiteral("Down"));
    ASSERT_TRUE(XSession::waitUntil([] { return settledLook(menuRect) != defaultMenu; })) << "nothing lit up";
    const QImage lit = settledLook(menuRect);
    int top = -1, bottom = -1;
    for (int y = 0; y < lit.height(); ++y)
        if (lit.copy(0, y, lit.width(), 1) != defaultMenu.copy(0, y, lit.width(), 1)) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0);
    EXPECT_LT(bottom - top, lit.height() / 4) << "more than one item changed";
    ASSERT_TRUE(click(menuRect.topLeft() + QPoint(menuRect.width() / 2, (top + bottom) / 2)));
    ASSERT_TRUE(XSession::waitUntil([] { return settingsWindow().has_value(); })) << "no settings window";
    const XWindow window = *settingsWindow();
    EXPECT_EQ(window.geometry.size(), QSize(380, 405));
    EXPECT_TRUE(session().options().monitors.first().contains(window.geometry))
        << "opened on the monitor under the pointer";
    const Layout opened = layout();
    EXPECT_EQ(opened.rows.size(), rowCount);
    if (opened.rows.size() == rowCount) {
        defaultRecorder = opened.row(recorderRow);
        helpLine = opened.row(statusRow);
    }
    // The window carries the program's icon for the window manager's frame and task list.
    QByteArray icon;
    ASSERT_EQ(session().run(QStringLiteral("xprop"), {"-id", QString::number(window.id), "_NET_WM_ICON"}, &icon), 0);
    EXPECT_TRUE(icon.startsWith("_NET_WM_ICON(CARDINAL) = ")) << icon.left(200).toStdString();
}

// The shortcut pressed while the tray menu is open (which then holds the keyboard) closes the menu
// and captures.
TEST(SettingsE2E, TheShortcutPressedWithTheMenuOpenCaptures) {
    REQUIRE_X_SESSION();
    ASSERT_FALSE(openMenu().isNull());
    ASSERT_TRUE(session().key(defaultKeys));
    EXPECT_TRUE(overlaysOpen()) << "no capture, or the menu stayed open";
    closeOverlays();
}

// Another client holds Ctrl+Alt+G: the recorder still hears it (it holds the keyboard), the
// registration is refused, and everything stays on the previous shortcut.
TEST(SettingsE2E, AShortcutAnotherClientHoldsIsRefusedInRed) {
    REQUIRE_X_SESSION();
    const QByteArray storedBefore = storeText();
    const int refusals = count(QStringLiteral("registro de atajo Ctrl+Alt+G -> FALLO"));
    record({QStringLiteral("ctrl+alt+g")});
    ASSERT_TRUE(
        XSession::waitUntil([&] { return count(QStringLiteral("registro de atajo Ctrl+Alt+G -> FALLO")) > refusals; }));
    EXPECT_TRUE(XSession::waitUntil([] { return statusIsRed(layout()); })) << "no red status line";
    EXPECT_EQ(storeText(), storedBefore);
    EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());

    ASSERT_TRUE(session().key(defaultKeys));
    ASSERT_TRUE(overlaysOpen()) << "the previous shortcut no longer captures";
    closeOverlays();
    EXPECT_EQ(openMenu(), defaultMenu) << "the menu's capture item changed";
    closeMenu();
}

// Closed after a refusal and opened again, the window shows the shortcut in force, not the refused
// one, and the ordinary help line instead of the refusal.
TEST(SettingsE2E, AWindowOpenedAgainAfterARefusalShowsTheShortcutInForce) {
    REQUIRE_X_SESSION();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--settings")}), 0);
    ASSERT_TRUE(XSession::waitUntil([] { return settingsWindow().has_value(); }));
    ASSERT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());
    record({QStringLiteral("ctrl+alt+g")});
    ASSERT_TRUE(XSession::waitUntil([] { return statusIsRed(layout()); })) << "no refusal";
    ASSERT_NE(layout().row(recorderRow), defaultRecorder) << "the recorder does not show the refused keys";

    session().closeWindow(settingsWindow()->id);
    ASSERT_TRUE(XSession::waitUntil([] { return !settingsWindow().has_value(); })) << "the window did not close";
    session().movePointer(session().options().monitors.first().topLeft() + QPoint(5, 5));
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--settings")}), 0);
    ASSERT_TRUE(XSession::waitUntil([] { return settingsWindow().has_value(); })) << "--settings opened nothing";
    const Layout reopened = layout();
    ASSERT_EQ(reopened.rows.size(), rowCount);
    EXPECT_EQ(reopened.row(recorderRow), defaultRecorder) << "the recorder shows the refused shortcut";
    EXPECT_FALSE(statusIsRed(reopened));
    EXPECT_EQ(reopened.row(statusRow), helpLine) << "not the ordinary help line";
}

// A bare letter beeps and leaves the recorder listening; Ctrl+Alt+K then takes over from the default.
TEST(SettingsE2E, ARecordedShortcutReplacesTheDefaultAndSurvivesARestart) {
    REQUIRE_X_SESSION();
    const int bells = session().bells();
    record({QStringLiteral("x")});
    EXPECT_TRUE(XSession::waitUntil([&] { return session().bells() == bells + 1; })) << "a bare X did not beep";
    ASSERT_TRUE(session().key(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(XSession::waitUntil([] { return count(QStringLiteral("registro de atajo Ctrl+Alt+K -> OK")) == 1; }));
    EXPECT_EQ(count(QStringLiteral("registro de atajo X")), 0) << "a bare X was taken";
    EXPECT_EQ(session().bells(), bells + 1) << "Ctrl+Alt+K beeped";
    EXPECT_TRUE(XSession::waitUntil([] { return Prefs::shortcut() == ctrlAltK; }));
    EXPECT_TRUE(XSession::waitUntil([] { return !statusIsRed(layout()); })) << "the status line is still red";

    ASSERT_TRUE(session().key(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(overlaysOpen()) << "Ctrl+Alt+K does not capture";
    closeOverlays();
    EXPECT_TRUE(noCaptureAfter(defaultKeys)) << "Shift+Super+X still captures";
    const QImage menu = openMenu();
    EXPECT_FALSE(menu.isNull());
    EXPECT_NE(menu, defaultMenu) << "the menu's capture item still shows the default";
    closeMenu();

    session().stopAgent();
    ASSERT_TRUE(session().startAgent());
    EXPECT_EQ(session().logLines().filter(QStringLiteral("registro de atajo")).last(),
              QStringLiteral("registro de atajo Ctrl+Alt+K -> OK"));
    ASSERT_TRUE(session().key(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(overlaysOpen()) << "Ctrl+Alt+K does not capture after a restart";
    closeOverlays();
}

// While the recorder listens the agent lets its own shortcut go, so it can be recorded again; Escape
// gives it back.
TEST(SettingsE2E, TheCurrentShortcutCanBeRecordedAndEscapeKeepsIt) {
    REQUIRE_X_SESSION();
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--settings")}), 0);
    ASSERT_TRUE(XSession::waitUntil([] { return settingsWindow().has_value(); })) << "--settings opened nothing";

    const int accepted = count(QStringLiteral("registro de atajo Ctrl+Alt+K -> OK"));
    record({QStringLiteral("ctrl+alt+k")});
    ASSERT_TRUE(XSession::waitUntil(
        [&] { return count(QStringLiteral("registro de atajo Ctrl+Alt+K -> OK")) == accepted + 1; }));
    EXPECT_FALSE(statusIsRed(layout()));

    // Listening, the agent holds no key: another client can take Ctrl+Alt+K now.
    record({});
    const uint8_t k = uint8_t(*KeyCodes::xKeycodeFor(ctrlAltK.keyCode));
    const uint16_t mods = KeyCodes::xModifiersFor(ctrlAltK.modifiers);
    EXPECT_TRUE(session().grabKey(k, mods)) << "the agent kept its shortcut while recording";
    xcb_ungrab_key(session().connection(), k, session().root(), mods);
    session().sync();
    ASSERT_TRUE(session().key(QStringLiteral("Escape")));
    const int presses = count(QStringLiteral("atajo pulsado"));
    ASSERT_TRUE(session().key(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(overlaysOpen()) << "the shortcut was not taken again after Escape";
    EXPECT_EQ(count(QStringLiteral("atajo pulsado")), presses + 1);
    closeOverlays();
}

// Caps Lock lit while recording Super+Y: the shortcut is stored without it and works either way.
TEST(SettingsE2E, CapsLockIsNotPartOfARecordedShortcut) {
    REQUIRE_X_SESSION();
    record({QStringLiteral("Caps_Lock"), QStringLiteral("super+y")});
    const Shortcut superY{16, Shortcut::command};
    ASSERT_TRUE(XSession::waitUntil([&] { return Prefs::shortcut() == superY; })) << storeText().constData();
    ASSERT_TRUE(session().key(QStringLiteral("super+y")));
    EXPECT_TRUE(overlaysOpen()) << "Super+Y with Caps Lock lit";
    closeOverlays();
    session().key(QStringLiteral("Caps_Lock"));
    ASSERT_TRUE(session().key(QStringLiteral("super+y")));
    EXPECT_TRUE(overlaysOpen()) << "Super+Y";
    closeOverlays();
}

TEST(SettingsE2E, TheLoginBoxWritesAValidAutostartEntryAndRemovesIt) {
    REQUIRE_X_SESSION();
    const QString entry = session().environment().value(QStringLiteral("XDG_CONFIG_HOME"))
                          + QStringLiteral("/autostart/glimmerly.desktop");
    const Layout before = layout();
    ASSERT_EQ(before.rows.size(), rowCount);
    ASSERT_TRUE(click(before.loginBox()));
    ASSERT_TRUE(XSession::waitUntil([&] { return QFile::exists(entry); })) << "no autostart entry";
    QByteArray said;
    EXPECT_EQ(session().run(QStringLiteral("desktop-file-validate"), {entry}, &said), 0) << said.toStdString();
    EXPECT_TRUE(XSession::waitUntil([&] { return layout().row(loginRow) != before.row(loginRow); }))
        << "the box is not ticked";

    ASSERT_TRUE(click(before.loginBox()));
    EXPECT_TRUE(XSession::waitUntil([&] { return !QFile::exists(entry); })) << "the entry is still there";
    EXPECT_TRUE(XSession::waitUntil([&] { return layout().row(loginRow) == before.row(loginRow); }))
        << "the box is still ticked";
}

// Typed with real keys, a name pattern with a "/" shows in red at once and is not stored; a usable
// one is stored when the user is done (Return), and the box stores saving without asking.
TEST(SettingsE2E, TheSavingSectionRefusesASlashAndStoresWhatIsTyped) {
    REQUIRE_X_SESSION();
    const Layout before = layout();
    ASSERT_EQ(before.rows.size(), rowCount);
    ASSERT_FALSE(statusIsRed(before, nameStatusRow));
    ASSERT_TRUE(click(before.nameField()));
    ASSERT_TRUE(session().xdotool({"type", "--delay", "5", "../shot"}));
    EXPECT_TRUE(XSession::waitUntil([] { return statusIsRed(layout(), nameStatusRow); })) << "no red help line";
    ASSERT_TRUE(session().key(QStringLiteral("Return")));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(storeText().contains("patronNombre")) << storeText().constData();

    ASSERT_TRUE(session().key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(session().xdotool({"type", "--delay", "5", "shot-%n.jpg"}));
    ASSERT_TRUE(session().key(QStringLiteral("Return")));
    EXPECT_TRUE(XSession::waitUntil([] { return Prefs::namePattern() == QStringLiteral("shot-%n.jpg"); }))
        << storeText().constData();
    EXPECT_FALSE(statusIsRed(layout(), nameStatusRow));

    ASSERT_FALSE(Prefs::saveWithoutAsking());
    ASSERT_TRUE(click(before.askBox()));
    EXPECT_TRUE(XSession::waitUntil([] { return Prefs::saveWithoutAsking(); })) << "the box stored nothing";
    EXPECT_TRUE(XSession::waitUntil([&] { return layout().row(askRow) != before.row(askRow); }))
        << "the box is not ticked";
}

// On a desktop without a tray a second launch is the way back into the agent.
TEST(SettingsE2E, ASecondPlainLaunchRaisesTheSameWindowUnderThePointer) {
    REQUIRE_X_SESSION();
    const std::optional<XWindow> open = shownSettingsWindow();
    ASSERT_TRUE(open);
    const QRect second = session().options().monitors.last();
    session().movePointer(second.center());
    QByteArray said;
    EXPECT_EQ(session().runGlimmerly({}, &said), 0);
    EXPECT_FALSE(said.trimmed().isEmpty()) << "it does not tell that Glimmerly runs";
    EXPECT_TRUE(XSession::waitUntil([&] {
        const std::optional<XWindow> now = settingsWindow();
        return now && now->id == open->id && second.contains(now->geometry);
    })) << "the settings window did not move to the monitor under the pointer";
    EXPECT_TRUE(session().agentRunning());
}

}  // namespace
