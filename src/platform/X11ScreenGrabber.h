#pragma once

#include "platform/ScreenGrabber.h"

#include <xcb/xcb.h>

#include <memory>

class ShmPool;

// Grabs the root window of an X server. With MIT-SHM on a local server the server writes the pixels
// straight into a shared segment that the returned image then holds, so no byte is copied on our side
// (the segment goes back to a pool when the image is released);
// otherwise the image adopts the GetImage reply's buffer. Either way the image keeps the server's
// layout, which for a 24-bit TrueColor visual at 32 bits per pixel and LSB-first byte order is exactly
// QImage::Format_RGB32 (B, G, R, pad in memory); other layouts are refused.
class X11ScreenGrabber final : public ScreenGrabber {
public:
    enum class Transfer { sharedMemoryWhereOffered, plainRequests };

    X11ScreenGrabber(xcb_connection_t* connection, xcb_window_t root,
                     Transfer transfer = Transfer::sharedMemoryWhereOffered);

    ~X11ScreenGrabber() override;

    GrabResult grab(const QRect& pixels) override;
    // Every screen's request goes out before the first answer is read: the server fills the next
    // segment while this side fixes the one it has.
    GrabScreensResult grabScreens(const std::vector<GrabScreen>& screens) override;
    QString method() const override;
    // The requests and answers go through xcb, which any thread may use.
    bool grabsOffThread() const override { return true; }
    // Frees the shared memory kept for the next grab (images still in use keep theirs).
    void trim() override;

    // False when the server's pixel layout is not one the images can keep as they come.
    bool layoutSupported() const { return layoutError.isEmpty(); }

private:
    GrabResult grabShared(const QRect& pixels);
    GrabResult grabPlain(const QRect& pixels);

    xcb_connection_t* connection;
    xcb_window_t root;
    bool shmUsable = false;
    std::shared_ptr<ShmPool> pool;
    QString layoutError;
};
