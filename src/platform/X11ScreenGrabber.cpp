#include "platform/X11ScreenGrabber.h"

#include "platform/FreedMemory.h"
#include "platform/MappedImage.h"
#include "platform/OpaquePixels.h"
#include "platform/ShmPool.h"
#include "platform/X11Connection.h"
#include "platform/XcbReply.h"

#include <xcb/shm.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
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

// Empty when the root's pixels are 32-bit words 0x??RRGGBB in little-endian order.
QString checkLayout(xcb_connection_t* c, xcb_window_t root) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = X11Connection::screenWithRoot(c, root);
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

bool X11ScreenGrabber::sharesMemoryFor(const QRect& pixels) const {
    return shmUsable && pool->keeps(std::size_t(pixels.width()) * 4 * std::size_t(pixels.height()));
}

bool X11ScreenGrabber::keepsSegmentsFor(const std::vector<GrabScreen>& screens) const {
    return std::all_of(screens.begin(), screens.end(),
                       [&](const GrabScreen& screen) { return sharesMemoryFor(screen.pixels); });
}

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
    if (!layoutError.isEmpty()) return {{}, layoutError, GrabFailure::pixelFormat};
    if (pixels.isEmpty()) return {{}, QStringLiteral("the rectangle to grab is empty")};
    if (sharesMemoryFor(pixels)) {
        GrabResult shared = grabShared(pixels);
        if (shared.ok() || shmUsable) return shared;
    }
    return grabPlain(pixels);
}

GrabScreensResult X11ScreenGrabber::grabScreens(const std::vector<GrabScreen>& screens) {
    if (!layoutError.isEmpty() || !shmUsable || screens.size() < 2 || !keepsSegmentsFor(screens))
        return ScreenGrabber::grabScreens(screens);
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
    // The bands go over a connection of their own where one can be had. On the program's shared
    // connection Qt's event thread reads the answers and hands each one over, and with hundreds of
    // bands the hand-overs cost more than the pixels: a 4K grab after an idle spell took 30 ms
    // there, 11 on its own connection (which takes a fraction of a millisecond to open).
    struct Own {
        xcb_connection_t* c;
        ~Own() {
            if (c) xcb_disconnect(c);
        }
    } own{X11Connection::openAnother(connection, root)};
    xcb_connection_t* c = own.c ? own.c : connection;
    const qsizetype stride = qsizetype(r.width()) * 4;
    const int rowsPerBand = std::max(1, int(bandBytes / std::size_t(stride)));
    std::function<void()> released;
    if (pool) {
        // The next grab of this size finds a shared segment in place.
        released = [weakPool = std::weak_ptr<ShmPool>(pool), root = root,
                    bytes = std::size_t(stride) * std::size_t(r.height()), width = r.width()] {
            if (std::shared_ptr<ShmPool> p = weakPool.lock()) p->prepare(bytes, root, width);
        };
    }
    QImage image = MappedImage::make(r.size(), QImage::Format_RGB32, std::move(released));
    if (image.isNull()) return {{}, QStringLiteral("no memory for a %1 × %2 image").arg(r.width()).arg(r.height())};
    // Rows are addressed from the first pixel on, as the bands arrive.
    uchar* bits = image.bits();

    struct Band {
        int y;
        int rows;
        xcb_get_image_cookie_t cookie;
    };
    std::deque<Band> pending;
    int asked = 0;  // rows asked for so far
    auto askNext = [&] {
        const int rows = std::min(rowsPerBand, r.height() - asked);
        pending.push_back({asked, rows,
                           xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.x()), int16_t(r.y() + asked),
                                         uint16_t(r.width()), uint16_t(rows), ~0u)});
        asked += rows;
    };
    auto dropPending = [&] {
        for (const Band& band : pending) xcb_discard_reply(c, band.cookie.sequence);
    };
    while (asked < r.height() && pending.size() < bandsInFlight) askNext();
    xcb_flush(c);
    // The image's pages are faulted in by a few threads while the bands arrive (a page the bands
    // reach first is faulted in by this thread); all are done before the image is handed over.
    const std::size_t imageBytes = std::size_t(image.sizeInBytes());
    std::future<void> populating =
        std::async(std::launch::async, [bits, imageBytes] { FreedMemory::populate(bits, imageBytes); });
    while (!pending.empty()) {
        const Band band = pending.front();
        pending.pop_front();
        xcb_generic_error_t* rawError = nullptr;
        XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, band.cookie, &rawError));
        XcbReply<xcb_generic_error_t> error(rawError);
        if (!reply) {
            dropPending();
            return {{}, error ? xError("GetImage", error.get()) : QStringLiteral("GetImage failed")};
        }
        // The next band is asked for before this one is copied: the server fills it meanwhile.
        if (asked < r.height()) askNext();
        const std::size_t bytes = std::size_t(stride) * std::size_t(band.rows);
        if (std::size_t(xcb_get_image_data_length(reply.get())) < bytes) {
            dropPending();
            return {{}, QStringLiteral("GetImage answered fewer pixels than asked for")};
        }
        uchar* to = bits + std::size_t(stride) * std::size_t(band.y);
        std::memcpy(to, xcb_get_image_data(reply.get()), bytes);
        OpaquePixels::apply(to, bytes);
    }
    return {std::move(image), {}};
}
