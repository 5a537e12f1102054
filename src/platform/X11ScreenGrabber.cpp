#include "platform/X11ScreenGrabber.h"

#include "platform/FreedMemory.h"
#include "platform/OpaquePixels.h"
#include "platform/ShmPool.h"
#include "platform/XcbReply.h"

#include <xcb/shm.h>

namespace {

const xcb_visualtype_t* findVisual(const xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) return v.data;
    return nullptr;
}

const xcb_screen_t* screenOf(xcb_connection_t* c, xcb_window_t root) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    return nullptr;
}

// Empty when the root's pixels are 32-bit words 0x??RRGGBB in little-endian order.
QString checkLayout(xcb_connection_t* c, xcb_window_t root) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = screenOf(c, root);
    if (!screen) return QStringLiteral("the root window belongs to no screen of this display");
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return QStringLiteral("the X server sends images in MSB-first byte order");
    const xcb_visualtype_t* visual = findVisual(screen, screen->root_visual);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000
        || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return QStringLiteral("the root visual is not 8-bit-per-channel TrueColor");
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth)
            return f.data->bits_per_pixel == 32
                       ? QString()
                       : QStringLiteral("the root window has %1 bits per pixel, not 32").arg(f.data->bits_per_pixel);
    return QStringLiteral("the X server lists no pixel format for depth %1").arg(screen->root_depth);
}

bool serverHasShm(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present) return false;
    return XcbReply<xcb_shm_query_version_reply_t>(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr))
           != nullptr;
}

void freeReply(void* reply) { std::free(reply); }

QString xError(const char* what, const xcb_generic_error_t* error) {
    return QStringLiteral("%1 failed with X error %2").arg(QLatin1String(what)).arg(error->error_code);
}

}  // namespace

X11ScreenGrabber::X11ScreenGrabber(xcb_connection_t* c, xcb_window_t rootWindow, Transfer transfer)
    : connection(c), root(rootWindow), layoutError(checkLayout(c, rootWindow)) {
    shmUsable = transfer == Transfer::sharedMemoryWhereOffered && layoutError.isEmpty() && serverHasShm(c);
    if (shmUsable) pool = std::make_shared<ShmPool>(c);
}

X11ScreenGrabber::~X11ScreenGrabber() {
    if (pool) pool->disconnect();
}

void X11ScreenGrabber::trim() {
    if (pool) pool->trim();
}

QString X11ScreenGrabber::method() const { return shmUsable ? QStringLiteral("MIT-SHM") : QStringLiteral("GetImage"); }

GrabResult X11ScreenGrabber::grab(const QRect& pixels) {
    if (!layoutError.isEmpty()) return {{}, layoutError};
    if (pixels.isEmpty()) return {{}, QStringLiteral("the rectangle to grab is empty")};
    if (shmUsable) {
        GrabResult shared = grabShared(pixels);
        if (shared.ok() || shmUsable) return shared;
    }
    return grabPlain(pixels);
}

GrabScreensResult X11ScreenGrabber::grabScreens(const std::vector<GrabScreen>& screens) {
    if (!layoutError.isEmpty() || !shmUsable || screens.size() < 2) return ScreenGrabber::grabScreens(screens);
    struct Pending {
        ShmPool::Lease* lease = nullptr;
        void* address = nullptr;
        std::size_t size = 0;
        xcb_shm_get_image_cookie_t cookie{};
    };
    std::vector<Pending> pending;
    const auto giveBack = [&] {
        for (Pending& p : pending)
            if (p.lease) ShmPool::release(p.lease);
    };
    for (const GrabScreen& screen : screens) {
        const QRect& r = screen.pixels;
        if (r.isEmpty()) {
            giveBack();
            return ScreenGrabber::grabScreens(screens);
        }
        Pending p;
        p.size = std::size_t(r.width()) * 4 * std::size_t(r.height());
        xcb_shm_seg_t segment = 0;
        p.lease = pool->acquire(p.size, &segment, &p.address);
        if (!p.lease) {
            // No segment to be had: one screen after the other, as the single grab does it.
            giveBack();
            return ScreenGrabber::grabScreens(screens);
        }
        p.cookie = xcb_shm_get_image(connection, root, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                                     uint16_t(r.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0);
        pending.push_back(p);
    }
    xcb_flush(connection);
    for (const Pending& p : pending)
        if (p.lease->fresh) FreedMemory::populate(p.address, p.size);

    GrabScreensResult result;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        xcb_generic_error_t* rawError = nullptr;
        XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection, p.cookie, &rawError));
        XcbReply<xcb_generic_error_t> error(rawError);
        if (!reply) {
            // The remaining answers are read and dropped, their segments given back.
            for (std::size_t j = i + 1; j < pending.size(); ++j)
                std::free(xcb_shm_get_image_reply(connection, pending[j].cookie, nullptr));
            giveBack();
            const QString why = error ? xError("ShmGetImage", error.get()) : QStringLiteral("ShmGetImage failed");
            return {{}, QStringLiteral("%1 (%2): %3").arg(screens[i].name, method(), why), GrabFailure::failed};
        }
        auto* bits = static_cast<uchar*>(p.address);
        OpaquePixels::apply(bits, p.size);
        const QRect& r = screens[i].pixels;
        result.images.emplace_back(bits, r.width(), r.height(), qsizetype(r.width()) * 4, QImage::Format_RGB32,
                                   ShmPool::release, p.lease);
        p.lease = nullptr;  // the image holds it now
    }
    return result;
}

GrabResult X11ScreenGrabber::grabShared(const QRect& r) {
    const qsizetype stride = qsizetype(r.width()) * 4;
    const size_t size = size_t(stride) * size_t(r.height());
    xcb_shm_seg_t segment = 0;
    void* address = nullptr;
    ShmPool::Lease* lease = pool->acquire(size, &segment, &address);
    if (!lease) {
        // The segment could not be shared (a server on another host): plain requests from now on.
        shmUsable = false;
        return {};
    }
    const xcb_shm_get_image_cookie_t cookie =
        xcb_shm_get_image(connection, root, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()),
                          ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0);
    if (lease->fresh) {
        // A new segment's pages are faulted in here, by a few threads, while the server fills it:
        // the first touch of a page is the slow part, and the server's single thread would
        // otherwise take every one of them in turn.
        xcb_flush(connection);
        FreedMemory::populate(address, size);
    }
    xcb_generic_error_t* rawError = nullptr;
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection, cookie, &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    if (!reply) {
        ShmPool::release(lease);
        return {{}, error ? xError("ShmGetImage", error.get()) : QStringLiteral("ShmGetImage failed")};
    }
    auto* bits = static_cast<uchar*>(address);
    OpaquePixels::apply(bits, size);
    return {QImage(bits, r.width(), r.height(), stride, QImage::Format_RGB32, ShmPool::release, lease), {}};
}

GrabResult X11ScreenGrabber::grabPlain(const QRect& r) {
    xcb_generic_error_t* rawError = nullptr;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.x()), int16_t(r.y()),
                                          uint16_t(r.width()), uint16_t(r.height()), ~0u),
                            &rawError);
    XcbReply<xcb_generic_error_t> error(rawError);
    if (!reply) return {{}, error ? xError("GetImage", error.get()) : QStringLiteral("GetImage failed")};
    const qsizetype stride = qsizetype(r.width()) * 4;
    if (xcb_get_image_data_length(reply) < stride * r.height()) {
        std::free(reply);
        return {{}, QStringLiteral("GetImage answered fewer pixels than asked for")};
    }
    uchar* bits = xcb_get_image_data(reply);
    OpaquePixels::apply(bits, size_t(stride) * size_t(r.height()));
    // The image adopts the reply: its pixels are used where they arrived.
    return {QImage(bits, r.width(), r.height(), stride, QImage::Format_RGB32, freeReply, reply), {}};
}
