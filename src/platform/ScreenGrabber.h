#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

// Why a grab failed, which decides what the capture alert tells the user to do.
enum class GrabFailure {
    none,
    unsupported,       // nothing can read this session (neither an X11 display nor a Wayland one)
    pixelFormat,       // this X display's pixels are not 24-bit colour in 32-bit words (a 16-bit display)
    noWaylandBackend,  // a Wayland session whose compositor offers neither screencopy nor the portal
    xwayland,          // Qt runs on xcb inside a Wayland session: the grab would miss every Wayland window
    denied,            // the desktop (its portal) refused or the user declined
    refusalKept,       // the desktop keeps the user's "no" to screenshots and refuses every request at once
    unanswered,        // the desktop gave no answer in its time, as when its question to the user went unanswered
    failed,            // the host's service answered with an error or not at all
};

// One still image of a rectangle of the desktop, in device pixels, without the pointer.
struct GrabResult {
    QImage image;   // Format_RGB32 with opaque pixels; null when the grab failed
    QString error;  // why it failed, in the words of the host (not translated)
    GrabFailure failure = GrabFailure::none;

    bool ok() const { return !image.isNull(); }
};

// One screen as Qt sees it, to be grabbed whole.
struct GrabScreen {
    QString name;        // Qt's name of the screen: the output's name on Wayland, the monitor's on X11
    QRect geometry;      // in Qt's global coordinates (device-independent pixels)
    double scale = 1.0;  // device pixels per device-independent pixel
    QRect pixels;        // the screen in the host's device pixels (the root window's on X11)
    // Where the screen lies in the compositor's own picture of the whole desktop (the portal's), in
    // the units of that picture's layout; empty where that layout is Qt's, in the geometry's units.
    QRect place{};

    QRect placeInDesktop() const { return place.isEmpty() ? geometry : place; }
};

// The images of every screen asked for, in the same order, each of the screen's pixel size.
struct GrabScreensResult {
    std::vector<QImage> images;  // empty when any screen failed
    QString error;               // the failure, naming the screen and the way it was grabbed
    GrabFailure failure = GrabFailure::none;

    bool ok() const { return failure == GrabFailure::none; }
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // Every screen at once. The default grabs each screen's pixel rectangle in turn; a failure of
    // any screen fails the whole call.
    virtual GrabScreensResult grabScreens(const std::vector<GrabScreen>& screens);
    // One rectangle of the host's device pixels, where the host has one space of them (X11).
    virtual GrabResult grab(const QRect& pixels);
    // The host's name for the way it grabs ("MIT-SHM", "GetImage", "wlr-screencopy", "portal"), for
    // the diagnostic log.
    virtual QString method() const = 0;
    // Gives back memory kept to make the next grab quick; called some time after a capture.
    virtual void trim() {}
    // True when grabScreens() may run on another thread than the GUI's, while that one goes on
    // (making the overlay windows ready); false where the grab needs the GUI thread's event loop.
    virtual bool grabsOffThread() const { return false; }

    // The grabber of the running session; one that always fails with the reason where the host
    // offers no way to read the screen. `why`, when given, receives the reason for the choice.
    static std::unique_ptr<ScreenGrabber> forHost(QString* why = nullptr);
};
