#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

// One still image of a rectangle of the desktop, in device pixels, without the pointer.
struct GrabResult {
    QImage image;   // Format_RGB32 with opaque pixels; null when the grab failed
    QString error;  // why it failed, in the words of the host (not translated)

    bool ok() const { return !image.isNull(); }
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // The rectangle is in the host's device pixels (on X11 the root window's coordinates).
    virtual GrabResult grab(const QRect& pixels) = 0;
    // The host's name for the way it grabs ("MIT-SHM", "GetImage"), for the diagnostic log.
    virtual QString method() const = 0;
    // Gives back memory kept to make the next grab quick; called some time after a capture.
    virtual void trim() {}

    // The grabber of the running platform; one that always fails with the reason where the host
    // offers no way to read the screen.
    static std::unique_ptr<ScreenGrabber> forHost();
};
