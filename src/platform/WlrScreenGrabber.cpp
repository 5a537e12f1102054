#include "platform/WlrScreenGrabber.h"

#include "platform/FreedMemory.h"
#include "platform/OpaquePixels.h"
#include "platform/OutputTransform.h"

#include <wayland-client.h>

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QElapsedTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A compositor that copies a 4K output takes a few milliseconds; one that has not answered after
// this long is stuck.
constexpr int grabTimeoutMs = 5000;

struct Output {
    uint32_t globalName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    QString name;
    QRect logical;  // position and size in the compositor's layout (logical pixels)
    QSize pixels;   // the current mode: the size of the buffers the compositor copies it into
    int transform = WL_OUTPUT_TRANSFORM_NORMAL;
};

// Shared memory that the compositor copies an output into. Unmapped when the last of its holders
// (the grabber's list of kept buffers, the image made of it) lets go; lent while an image shows it,
// which may be released on any thread.
struct Mapping {
    Mapping(void* memory_, size_t size_) : memory(memory_), size(size_) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (faulted.valid()) faulted.wait();
        munmap(memory, size);
    }

    void* memory;
    size_t size;
    std::atomic<bool> lent{false};
    std::future<void> faulted;  // the threads putting its pages in place, for new memory made ahead
};

// A buffer kept for the next grab of an output of the same size and format. A new one costs the
// compositor more than the copy itself: it faults in every page of the fresh memory as it copies,
// and frees them all again when the buffer goes.
struct KeptBuffer {
    std::shared_ptr<Mapping> mapping;
    wl_buffer* buffer = nullptr;
    uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool usedLast = false;  // by the latest grab
};

// New shared memory for an output's next copy, its pages put in place by threads of ours from the
// moment the copy is asked for: a page's first touch allocates and clears it, which the compositor,
// copying on its only thread, would otherwise do for every page of a new buffer as it writes. The
// compositor starts at once, behind the threads: each page it reaches is most likely in place by
// then, and only needs mapping on its side. Made from the output's current mode, the size the
// compositor names for its buffer (four bytes a pixel, rows without padding); memory of another size
// is not used.
struct ReadyMemory {
    int fd = -1;
    std::shared_ptr<Mapping> mapping;
};

// One output's copy in flight.
struct Frame {
    WlrScreenGrabber::Connection* self = nullptr;
    Output* output = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    KeptBuffer* kept = nullptr;
    uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool offered = false;  // the compositor named a shared-memory format we read
    bool copying = false;
    bool yInverted = false;
    bool ready = false;
    QString error;
};

bool readable(uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XBGR8888
           || format == WL_SHM_FORMAT_ABGR8888;
}

// The image cleanup: the buffer may take the next copy.
void giveBack(void* info) {
    auto* mapping = static_cast<std::shared_ptr<Mapping>*>(info);
    (*mapping)->lent.store(false, std::memory_order_release);
    delete mapping;
}

}  // namespace

struct WlrScreenGrabber::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    uint32_t screencopyVersion = 0;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    std::list<Output> outputs;
    std::list<KeptBuffer> kept;
    std::list<ReadyMemory> ready;

    ~Connection() {
        dropReady();
        dropKept([](const KeptBuffer&) { return true; });
        for (Output& o : outputs) forget(o);
        if (xdgOutputs) zxdg_output_manager_v1_destroy(xdgOutputs);
        if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
        if (shm) wl_shm_destroy(shm);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    static void forget(Output& o) {
        if (o.xdg) zxdg_output_v1_destroy(o.xdg);
        if (o.output) wl_output_destroy(o.output);
        o.xdg = nullptr;
        o.output = nullptr;
    }

    void describe(Output& o) {
        if (!xdgOutputs || o.xdg) return;
        o.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, o.output);
        zxdg_output_v1_add_listener(o.xdg, &xdgOutputListener, &o);
    }

    // Runs the connection's events until `done` holds, the connection breaks or time runs out.
    bool dispatchUntil(const std::function<bool()>& done, int timeoutMs, QString* problem) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            while (wl_display_prepare_read(display) != 0)
                if (wl_display_dispatch_pending(display) < 0) return broken(problem);
            if (done()) {
                wl_display_cancel_read(display);
                break;
            }
            wl_display_flush(display);
            pollfd fd{wl_display_get_fd(display), POLLIN, 0};
            const int left = timeoutMs - int(clock.elapsed());
            const int polled = left > 0 ? poll(&fd, 1, left) : 0;
            if (polled <= 0 && !(polled < 0 && errno == EINTR)) {
                wl_display_cancel_read(display);
                if (polled == 0) {
                    *problem = QStringLiteral("the compositor did not answer within %1 ms").arg(timeoutMs);
                    return false;
                }
                return broken(problem);
            }
            if (polled < 0) {
                wl_display_cancel_read(display);
                continue;
            }
            if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) return broken(problem);
        }
        return true;
    }

    bool broken(QString* problem) {
        *problem =
            QStringLiteral("the Wayland connection broke (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<Connection*>(data);
        if (!std::strcmp(interface, wl_shm_interface.name)) {
            self->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (!std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name)) {
            self->screencopyVersion = std::min(version, 3u);
            self->screencopy = static_cast<zwlr_screencopy_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, self->screencopyVersion));
        } else if (!std::strcmp(interface, zxdg_output_manager_v1_interface.name) && version >= 2) {
            // Version 2 tells the output's name, which is how Qt names its screen.
            self->xdgOutputs = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
            for (Output& o : self->outputs) self->describe(o);
        } else if (!std::strcmp(interface, wl_output_interface.name)) {
            Output& o = self->outputs.emplace_back();
            o.globalName = name;
            o.output =
                static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
            wl_output_add_listener(o.output, &outputListener, &o);
            self->describe(o);
        }
    }

    static void globalRemove(void* data, wl_registry*, uint32_t name) {
        auto* self = static_cast<Connection*>(data);
        self->outputs.remove_if([name](Output& o) {
            if (o.globalName != name) return false;
            forget(o);
            return true;
        });
    }

    static constexpr wl_registry_listener registryListener{global, globalRemove};

    static void geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                         int32_t transform) {
        static_cast<Output*>(data)->transform = transform;
    }
    static void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<Output*>(data)->pixels = QSize(width, height);
    }
    static void outputDone(void*, wl_output*) {}
    static void scale(void*, wl_output*, int32_t) {}
    static void outputName(void*, wl_output*, const char*) {}
    static void outputDescription(void*, wl_output*, const char*) {}
    // Bound at version 2 at most (the name comes from xdg-output), so the last two never arrive.
    static constexpr wl_output_listener outputListener{geometry, mode,       outputDone,
                                                       scale,    outputName, outputDescription};

    static void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        static_cast<Output*>(data)->logical.moveTopLeft(QPoint(x, y));
    }
    static void logicalSize(void* data, zxdg_output_v1*, int32_t w, int32_t h) {
        static_cast<Output*>(data)->logical.setSize(QSize(w, h));
    }
    static void xdgDone(void*, zxdg_output_v1*) {}
    static void xdgName(void* data, zxdg_output_v1*, const char* name) {
        static_cast<Output*>(data)->name = QString::fromUtf8(name);
    }
    static void xdgDescription(void*, zxdg_output_v1*, const char*) {}
    static constexpr zxdg_output_v1_listener xdgOutputListener{logicalPosition, logicalSize, xdgDone, xdgName,
                                                               xdgDescription};

    Output* outputFor(const GrabScreen& screen) {
        for (Output& o : outputs)
            if (!o.name.isEmpty() && o.name == screen.name) return &o;
        for (Output& o : outputs)
            if (o.logical == screen.geometry) return &o;
        return nullptr;
    }

    // Destroys the kept buffers that `which` picks; an image that still shows one keeps its memory.
    template <typename Which>
    void dropKept(const Which& which) {
        kept.remove_if([&](KeptBuffer& k) {
            if (!which(k)) return false;
            wl_buffer_destroy(k.buffer);
            return true;
        });
    }

    // A buffer for the frame, handed to the compositor to copy into: a kept one of its size that
    // no image shows, or new shared memory.
    bool allocate(Frame& f) {
        for (KeptBuffer& k : kept)
            if (k.format == f.format && k.width == f.width && k.height == f.height && k.stride == f.stride
                && !k.mapping->lent.load(std::memory_order_acquire)) {
                k.mapping->lent.store(true, std::memory_order_relaxed);
                f.kept = &k;
                return true;
            }
        const size_t size = size_t(f.stride) * f.height;
        ReadyMemory memory = takeReady(size);
        if (!memory.mapping && !(memory = newMemory(size, &f.error)).mapping) return false;
        const int fd = memory.fd;
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
        KeptBuffer& k = kept.emplace_back();
        k.mapping = std::move(memory.mapping);
        k.mapping->lent.store(true, std::memory_order_relaxed);
        k.buffer = wl_shm_pool_create_buffer(pool, 0, int32_t(f.width), int32_t(f.height), int32_t(f.stride), f.format);
        k.format = f.format;
        k.width = f.width;
        k.height = f.height;
        k.stride = f.stride;
        wl_shm_pool_destroy(pool);
        close(fd);
        f.kept = &k;
        return true;
    }

    // Shared memory of `size` bytes, mapped, with its file; none, with the reason, when it cannot be made.
    static ReadyMemory newMemory(size_t size, QString* problem) {
        ReadyMemory m;
        m.fd = memfd_create("glimmerly-screencopy", MFD_CLOEXEC);
        if (m.fd < 0 || ftruncate(m.fd, off_t(size)) != 0) {
            if (m.fd >= 0) close(m.fd);
            *problem =
                QStringLiteral("no shared memory for the copy (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return {};
        }
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m.fd, 0);
        if (memory == MAP_FAILED) {
            close(m.fd);
            *problem = QStringLiteral("the copy's memory could not be mapped");
            return {};
        }
        m.mapping = std::make_shared<Mapping>(memory, size);
        return m;
    }

    // Starts putting in place the memory of every output in `wanted` that no free kept buffer of
    // its mode's size will take.
    void prepareMemory(const std::vector<Output*>& wanted) {
        std::map<size_t, int> free;
        for (const KeptBuffer& k : kept)
            if (!k.mapping->lent.load(std::memory_order_acquire)) ++free[k.mapping->size];
        for (const Output* o : wanted) {
            if (!o || o->pixels.isEmpty()) continue;
            const size_t size = size_t(o->pixels.width()) * 4 * size_t(o->pixels.height());
            if (free[size] > 0) {
                --free[size];
                continue;
            }
            QString ignored;  // without it, the copy makes its own memory and says why that failed
            ReadyMemory m = newMemory(size, &ignored);
            if (!m.mapping) continue;
            m.mapping->faulted = std::async(
                std::launch::async, [memory = m.mapping->memory, size] { FreedMemory::populate(memory, size); });
            ready.push_back(std::move(m));
        }
    }

    // Prepared memory of exactly `size` bytes, or none.
    ReadyMemory takeReady(size_t size) {
        for (auto it = ready.begin(); it != ready.end(); ++it)
            if (it->mapping->size == size) {
                ReadyMemory m = std::move(*it);
                ready.erase(it);
                return m;
            }
        return {};
    }

    // Lets go of the prepared memory that no copy took (its mapping once its threads are done).
    void dropReady() {
        for (const ReadyMemory& m : ready) close(m.fd);
        ready.clear();
    }

    void copy(Frame& f) {
        if (f.copying || !f.error.isEmpty()) return;
        if (!f.offered) {
            f.error = QStringLiteral("the compositor offers no 32-bit shared-memory format for the copy");
            return;
        }
        if (!allocate(f)) return;
        f.copying = true;
        zwlr_screencopy_frame_v1_copy(f.frame, f.kept->buffer);
    }

    static void frameBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
                            uint32_t stride) {
        auto* f = static_cast<Frame*>(data);
        if (f->offered || !readable(format)) return;
        f->offered = true;
        f->format = format;
        f->width = width;
        f->height = height;
        f->stride = stride;
        // Before version 3 this is the only offer: copy at once. From 3 on, buffer_done ends the list.
        if (f->self->screencopyVersion < 3) f->self->copy(*f);
    }
    static void frameFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
        static_cast<Frame*>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    }
    static void frameReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
        static_cast<Frame*>(data)->ready = true;
    }
    static void frameFailed(void* data, zwlr_screencopy_frame_v1*) {
        static_cast<Frame*>(data)->error = QStringLiteral("the compositor could not copy the output");
    }
    static void frameDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void frameDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
    static void frameBufferDone(void* data, zwlr_screencopy_frame_v1*) {
        auto* f = static_cast<Frame*>(data);
        f->self->copy(*f);
    }
    static constexpr zwlr_screencopy_frame_v1_listener frameListener{
        frameBuffer, frameFlags, frameReady, frameFailed, frameDamage, frameDmabuf, frameBufferDone};
};

WlrScreenGrabber::WlrScreenGrabber(std::unique_ptr<Connection> connection) : wayland(std::move(connection)) {}

WlrScreenGrabber::~WlrScreenGrabber() = default;

std::unique_ptr<WlrScreenGrabber> WlrScreenGrabber::connect(QString* problem) {
    auto c = std::make_unique<Connection>();
    c->display = wl_display_connect(nullptr);
    if (!c->display) {
        *problem = QStringLiteral("no Wayland compositor answers");
        return nullptr;
    }
    c->registry = wl_display_get_registry(c->display);
    wl_registry_add_listener(c->registry, &Connection::registryListener, c.get());
    // The first round trip lists the globals, the second the outputs' names and geometry.
    if (wl_display_roundtrip(c->display) < 0 || wl_display_roundtrip(c->display) < 0) {
        *problem = QStringLiteral("the Wayland connection broke while listing the compositor's services");
        return nullptr;
    }
    if (!c->screencopy) {
        *problem = QStringLiteral("the compositor offers no zwlr_screencopy_manager_v1");
        return nullptr;
    }
    if (!c->shm) {
        *problem = QStringLiteral("the compositor offers no wl_shm");
        return nullptr;
    }
    return std::unique_ptr<WlrScreenGrabber>(new WlrScreenGrabber(std::move(c)));
}

GrabScreensResult WlrScreenGrabber::grabScreens(const std::vector<GrabScreen>& screens) {
    Connection& c = *wayland;
    QString problem;
    // The outputs as last seen: the round trips below and the compositor's answer come while the
    // memory for their copies is being put in place.
    std::vector<Output*> expected;
    expected.reserve(screens.size());
    for (const GrabScreen& s : screens) expected.push_back(c.outputFor(s));
    c.prepareMemory(expected);
    struct DropUnused {
        Connection& connection;
        ~DropUnused() { connection.dropReady(); }
    } const unused{c};
    // Outputs may have come or gone since the last capture.
    if (wl_display_roundtrip(c.display) < 0 || wl_display_roundtrip(c.display) < 0)
        return {{},
                QStringLiteral("wlr-screencopy: ") + QStringLiteral("the Wayland connection broke"),
                GrabFailure::failed};

    std::vector<Frame> frames(screens.size());
    for (size_t i = 0; i < screens.size(); ++i) {
        Output* output = c.outputFor(screens[i]);
        if (!output)
            return {{},
                    QStringLiteral("%1 (wlr-screencopy): the compositor lists no such output").arg(screens[i].name),
                    GrabFailure::failed};
        frames[i].self = &c;
        frames[i].output = output;
    }
    // Every output is asked at once: the compositor copies them all in one pass of its loop.
    for (Frame& f : frames) {
        f.frame = zwlr_screencopy_manager_v1_capture_output(c.screencopy, 0, f.output->output);
        zwlr_screencopy_frame_v1_add_listener(f.frame, &Connection::frameListener, &f);
    }
    const auto settled = [&frames] {
        return std::all_of(frames.begin(), frames.end(), [](const Frame& f) { return f.ready || !f.error.isEmpty(); });
    };
    const bool answered = c.dispatchUntil(settled, grabTimeoutMs, &problem);

    GrabScreensResult result;
    for (KeptBuffer& k : c.kept) k.usedLast = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        Frame& f = frames[i];
        if (result.ok() && (!answered || !f.error.isEmpty())) {
            result = {{},
                      QStringLiteral("%1 (wlr-screencopy): %2").arg(screens[i].name, answered ? f.error : problem),
                      GrabFailure::failed};
        }
        if (f.frame) zwlr_screencopy_frame_v1_destroy(f.frame);
        if (!f.kept) continue;
        // A buffer the compositor did not finish with is not given to it again.
        f.kept->usedLast = f.ready;
        if (!result.ok() || !f.ready) {
            f.kept->mapping->lent.store(false, std::memory_order_relaxed);
            continue;
        }
        auto* bits = static_cast<uchar*>(f.kept->mapping->memory);
        // XRGB leaves the pad byte undefined; the images promise opaque pixels.
        OpaquePixels::apply(bits, f.kept->mapping->size);
        QImage buffer(bits, int(f.width), int(f.height), qsizetype(f.stride), QImage::Format_RGB32, giveBack,
                      new std::shared_ptr<Mapping>(f.kept->mapping));
        if (f.format == WL_SHM_FORMAT_XBGR8888 || f.format == WL_SHM_FORMAT_ABGR8888) buffer = buffer.rgbSwapped();
        // At a fractional scale, which Qt rounds up to a whole one, the output's pixels are fewer
        // than Qt counts: they are handed over as they are, and the capture measures the picture
        // by its own size.
        result.images.push_back(OutputTransform::upright(buffer, f.output->transform, f.yInverted));
    }
    // Outputs that were not grabbed this time (gone, resized) keep nothing.
    c.dropKept([](const KeptBuffer& k) { return !k.usedLast; });
    wl_display_flush(c.display);
    if (!result.ok()) result.images.clear();
    return result;
}

void WlrScreenGrabber::trim() {
    wayland->dropKept([](const KeptBuffer&) { return true; });
    wl_display_flush(wayland->display);
}

int WlrScreenGrabber::keptBuffers() const { return int(wayland->kept.size()); }
