#include "platform/X11ScreenGrabber.h"

#include "platform/FreedMemory.h"
#include "platform/OpaquePixels.h"
#include "platform/ShmPool.h"
#include "platform/XcbReply.h"

#include <xcb/shm.h>

#include <optional>
#include <utility>
#include <vector>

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

// One ShmGetImage on its way: sent, its answer not yet read.
struct SharedRequest {
    ShmPool::Lease* lease = nullptr;  // the segment, until an image holds it
    void* address = nullptr;
    QRect rect;
    xcb_shm_get_image_cookie_t cookie{};

    std::size_t size() const { return std::size_t(rect.width()) * 4 * std::size_t(rect.height()); }
};

// Takes a segment for the rectangle and asks the server to fill it; nothing when no segment can be
// had. The caller flushes the connection.
std::optional<SharedRequest> requestShared(xcb_connection_t* c, xcb_window_t root, ShmPool& pool, const QRect& r) {
    SharedRequest request;
    request.rect = r;
    xcb_shm_seg_t segment = 0;
    request.lease = pool.acquire(request.size(), &segment, &request.address);
    if (!request.lease) return std::nullopt;
    request.cookie = xcb_shm_get_image(c, root, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                                       uint16_t(r.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0);
    return request;
}

// A new segment's pages are faulted in here, by a few threads, while the server fills it: the first
// touch of a page is the slow part, and the server's single thread would otherwise take every one
// of them in turn. The request must have been flushed.
void populateIfFresh(const SharedRequest& request) {
    if (request.lease->fresh) FreedMemory::populate(request.address, request.size());
}

// Reads the answer: the opaque image holding the segment, or the failure (the segment given back).
GrabResult answerShared(xcb_connection_t* c, SharedRequest& request) {
    xcb_generic_error_t* rawError = nullptr;
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(c, request.cookie, &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    ShmPool::Lease* lease = std::exchange(request.lease, nullptr);
    if (!reply) {
        ShmPool::release(lease);
        return {{}, error ? xError("ShmGetImage", error.get()) : QStringLiteral("ShmGetImage failed")};
    }
    auto* bits = static_cast<uchar*>(request.address);
    OpaquePixels::apply(bits, request.size());
    const QRect& r = request.rect;
    return {
        QImage(bits, r.width(), r.height(), qsizetype(r.width()) * 4, QImage::Format_RGB32, ShmPool::release, lease),
        {}};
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
    std::vector<SharedRequest> pending;
    for (const GrabScreen& screen : screens) {
        std::optional<SharedRequest> request =
            screen.pixels.isEmpty() ? std::nullopt : requestShared(connection, root, *pool, screen.pixels);
        if (!request) {
            // An empty rectangle, or no segment to be had: one screen after the other, as the
            // single grab does it (and says why). The answers already asked for are dropped.
            xcb_flush(connection);
            for (SharedRequest& p : pending) answerShared(connection, p);
            return ScreenGrabber::grabScreens(screens);
        }
        pending.push_back(*request);
    }
    xcb_flush(connection);
    for (const SharedRequest& p : pending) populateIfFresh(p);

    GrabScreensResult result;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        GrabResult one = answerShared(connection, pending[i]);
        if (!one.ok()) {
            // The remaining answers are read and dropped, their segments given back.
            for (std::size_t j = i + 1; j < pending.size(); ++j) answerShared(connection, pending[j]);
            return {{}, QStringLiteral("%1 (%2): %3").arg(screens[i].name, method(), one.error), GrabFailure::failed};
        }
        result.images.push_back(std::move(one.image));
    }
    return result;
}

GrabResult X11ScreenGrabber::grabShared(const QRect& r) {
    std::optional<SharedRequest> request = requestShared(connection, root, *pool, r);
    if (!request) {
        // The segment could not be shared (a server on another host): plain requests from now on.
        shmUsable = false;
        return {};
    }
    if (request->lease->fresh) {
        xcb_flush(connection);
        populateIfFresh(*request);
    }
    return answerShared(connection, *request);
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
