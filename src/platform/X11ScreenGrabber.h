#pragma once

#include "platform/ScreenGrabber.h"

#include <xcb/xcb.h>

#include <memory>

class ShmPool;

// Grabs the root window of an X server. With MIT-SHM on a local server, a grab that finds a shared
// segment in place has the server write the pixels straight into it, and the returned image holds
// the segment (it goes back to a pool when the image is released), so no byte is copied on our side.
// A segment is new memory for the server too, which takes a fault for each of its pages in its only
// thread (25 ms at 4K, against 2 ms once in place): without one in place, and without MIT-SHM, the
// grab asks for bands of rows with plain GetImage requests on a connection of its own and copies
// them into memory mapped for the image, and the released image has the pool make a segment ready
// for the next grab. Either way the image keeps the server's layout, which for a 24-bit TrueColor
// visual at 32 bits per pixel and LSB-first byte order is exactly QImage::Format_RGB32 (B, G, R, pad
// in memory); other layouts are refused.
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

    // Whether a grab of `pixels` would find a shared segment in place.
    bool sharesMemoryFor(const QRect& pixels) const;

    // False when the server's pixel layout is not one the images can keep as they come.
    bool layoutSupported() const { return layoutError.isEmpty(); }

private:
    bool keepsSegmentsFor(const std::vector<GrabScreen>& screens) const;
    GrabResult grabShared(const QRect& pixels);
    GrabResult grabPlain(const QRect& pixels);

    // A plain grab asks for bands of rows, many at a time. Each answer lands in a buffer of xcb's
    // from the C library's heap; below 128 KiB those are reused from one band to the next and given
    // back as they are freed, while a larger one would raise the library's threshold for keeping
    // freed memory and leave megabytes with an idle agent.
    static constexpr std::size_t bandBytes = std::size_t(120) << 10;
    static constexpr std::size_t bandsInFlight = 24;

    xcb_connection_t* connection;
    xcb_window_t root;
    bool shmUsable = false;
    std::shared_ptr<ShmPool> pool;
    QString layoutError;
};
