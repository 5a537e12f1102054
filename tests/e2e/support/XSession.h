#pragma once

#include "AgentProcess.h"

#include <QImage>
#include <QList>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>

// One virtual X display for a whole end-to-end test program: an Xvfb with RandR monitors side by
// side, optionally openbox, and the agent (build/bin/glimmerly) started once with a private HOME and
// XDG folders. Helpers drive it the way a user does (xdotool) and read it back the way any other X
// client can (the window tree, the input focus, screenshots of the root window, the log file).
struct XSessionOptions {
    QList<QRect> monitors{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    bool windowManager = false;  // openbox
    bool tray = false;           // trayer, an XEmbed system tray along the top of the first monitor
    double scale = 1.0;          // QT_SCALE_FACTOR of the agent
    int depth = 24;              // of the screen's pixels
    bool startAgent = true;
    // The agent starts as on the user's first start (which says once where Glimmerly went); other
    // sessions start it as it has started before.
    bool firstLaunch = false;
    // The glimmerly to run; empty for the one of this build (an installed copy, for the package checks).
    QString program;
    // Runs once the display is up and before the agent starts (write preferences, grab keys...).
    std::function<void(class XSession&)> beforeAgent;
};

struct XWindow {
    xcb_window_t id = 0;
    QRect geometry;  // in root-window pixels
    QString name;    // the window's title (_NET_WM_NAME, else WM_NAME)
};

class XSession {
public:
    explicit XSession(XSessionOptions options);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Empty when everything started; otherwise what did not.
    QString error() const { return failure; }
    const XSessionOptions& options() const { return opts; }
    QString display() const { return displayName; }
    xcb_connection_t* connection() const { return conn; }
    xcb_window_t root() const { return rootWindow; }
    // The agent's environment: DISPLAY, HOME, XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR...
    QProcessEnvironment environment() const { return env; }
    // Changes one variable of that environment, for the agents and programs started from now on.
    void setVariable(const QString& name, const QString& value) { env.insert(name, value); }
    QString homeDir() const { return home.path(); }
    // The glimmerly that runs as the agent and for runGlimmerly().
    QString program() const;

    // The agent; `through` goes before the program, for one that runs inside a namespace (SmallDisk).
    bool startAgent(const QStringList& arguments = {}, const QStringList& through = {});
    // Ends the agent (SIGTERM) and fails the running test unless it ended with status 0 (see
    // AgentProcess); an agent whose end a test has already checked is left as it is.
    void stopAgent();
    qint64 agentPid() const;
    bool agentRunning() const;
    // Waits for an agent that was asked to quit and checks its end (AgentProcess::ended).
    testing::AssertionResult agentEnded();
    // A second launch of glimmerly in the same environment; its exit code, -1 when it hung.
    int runGlimmerly(const QStringList& arguments, QByteArray* output = nullptr, int timeoutMs = 10000);

    // Any program in the session's environment; its exit code, -1 when it could not run or hung.
    int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr, int timeoutMs = 10000);
    bool xdotool(const QStringList& arguments);
    bool key(const QString& combination);
    bool movePointer(const QPoint& where);

    // The diagnostic log of the agent, and its lines.
    QString logPath() const;
    QStringList logLines() const;
    int countLog(const QString& line) const;

    // The root window as any client sees it.
    QImage screenshot();
    // One pixel of the screen as it is now, read straight from the server (quick, for polling).
    QRgb pixel(const QPoint& where);
    // Whether the pointer shows nothing now: every pixel of its cursor image is transparent.
    bool pointerHidden();
    // Makes the image the root window's background (stretched or cut to the screen's size).
    bool paintRoot(const QImage& image);
    // Mapped top-level windows of the agent (WM_CLASS "glimmerly") bigger than 64×64 pixels: the
    // children of the root, and under the window manager the windows it framed. A framed window's
    // geometry is its place on the screen.
    QList<XWindow> agentWindows();
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void closeWindow(xcb_window_t window);
    // The frame the window manager drew around a window it manages (_NET_FRAME_EXTENTS); empty
    // margins for a window without one.
    QMargins frameExtents(xcb_window_t window);
    // The agent's icon docked in the tray, in root-window pixels; empty while it is not docked.
    QRect trayIcon();
    xcb_window_t inputFocus();
    // Whether another client holds the keyboard grab now, as an open menu does once it can take
    // keys (before that, keys sent to it are lost). Asked without taking the grab: a grab on a
    // window that is not mapped fails as already grabbed when another client has it, else as not
    // viewable.
    bool keyboardGrabbed();
    // Whether the keyboard's focus is on one of these windows (keys sent before go elsewhere).
    bool focusIn(const QList<XWindow>& windows);
    // Takes a key on the root window the way a global-shortcut client does; false when refused.
    bool grabKey(uint8_t keycode, uint16_t modifiers);
    // Whether the server has the key down now (one round trip; for polling the moment of a press).
    bool keyIsDown(uint8_t keycode);
    // How often a client has rung the bell since the display started (XKB bell notifications).
    int bells();
    // A round trip: every request sent so far has been handled by the server.
    void sync();
    QRect screenRect() const;

    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    bool startServer();
    bool setMonitors();
    bool startWindowManager();
    bool startTray();
    QString windowName(xcb_window_t window);

    XSessionOptions opts;
    QString failure;
    QTemporaryDir home;
    QProcessEnvironment env;
    QString displayName;
    std::unique_ptr<QProcess> server;
    std::unique_ptr<QProcess> windowManager;
    std::unique_ptr<QProcess> trayer;
    std::unique_ptr<AgentProcess> agent;
    xcb_connection_t* conn = nullptr;
    xcb_window_t rootWindow = 0;
    uint8_t xkbEvent = 0;  // the XKB extension's event code; 0 without the extension
    int bellCount = 0;
};

// The session of the running test program, shared by its tests (see XSessionEnvironment).
XSession& session();
