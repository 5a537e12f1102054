#include "platform/ShmPool.h"

#include "platform/FreedMemory.h"
#include "platform/XcbReply.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

ShmPool::ShmPool(xcb_connection_t* c) : connection(c) {}

ShmPool::~ShmPool() {
    {
        std::unique_lock lock(mutex);
        stopPreparing(lock);
    }
    for (Segment& s : segments) free(s);
}

void ShmPool::free(Segment& s) {
    if (s.address) {
        if (connection) xcb_shm_detach(connection, s.xid);
        shmdt(s.address);
    }
    s = Segment{};
}

ShmPool::Lease* ShmPool::acquire(std::size_t bytes, xcb_shm_seg_t* segment, void** address) {
    std::lock_guard lock(mutex);
    if (!connection) return nullptr;
    std::size_t index = segments.size();
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (!segments[i].busy && segments[i].address && segments[i].size >= bytes
            && (index == segments.size() || segments[i].size < segments[index].size))
            index = i;
    const bool fresh = index == segments.size();
    if (fresh) {
        Segment s;
        s.size = bytes;
        s.id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (s.id < 0) return nullptr;
        s.address = shmat(s.id, nullptr, 0);
        if (s.address == reinterpret_cast<void*>(-1)) {
            shmctl(s.id, IPC_RMID, nullptr);
            return nullptr;
        }
        s.xid = xcb_generate_id(connection);
        XcbReply<xcb_generic_error_t> error(
            xcb_request_check(connection, xcb_shm_attach_checked(connection, s.xid, uint32_t(s.id), 0)));
        // Marked for removal at once: the kernel frees the memory when the last of the server and
        // us detaches, even if this process dies first.
        shmctl(s.id, IPC_RMID, nullptr);
        if (error) {
            shmdt(s.address);
            return nullptr;
        }
        index = segments.size();
        for (std::size_t i = 0; i < segments.size(); ++i)
            if (!segments[i].address) index = i;
        if (index == segments.size())
            segments.push_back(s);
        else
            segments[index] = s;
    }
    segments[index].busy = true;
    *segment = segments[index].xid;
    *address = segments[index].address;
    return new Lease{shared_from_this(), index, fresh};
}

bool ShmPool::keepsLocked(std::size_t bytes) const {
    return std::any_of(segments.begin(), segments.end(),
                       [&](const Segment& s) { return !s.busy && s.address && s.size >= bytes; });
}

bool ShmPool::keeps(std::size_t bytes) {
    std::lock_guard lock(mutex);
    return keepsLocked(bytes);
}

void ShmPool::prepare(std::size_t bytes, xcb_window_t root, int width) {
    std::lock_guard lock(mutex);
    if (!connection || width <= 0 || keepsLocked(bytes)) return;
    wanted.push_back({bytes, root, width});
    if (preparing) return;                     // the running thread takes it
    if (preparer.joinable()) preparer.join();  // one that has left its loop
    preparing = true;
    preparer = std::thread([this] { prepareWanted(); });
}

void ShmPool::prepareWanted() {
    for (;;) {
        Wanted next{};
        {
            std::lock_guard lock(mutex);
            while (!wanted.empty() && keepsLocked(wanted.front().bytes)) wanted.erase(wanted.begin());
            if (wanted.empty() || !connection) {
                wanted.clear();
                preparing = false;
                prepared.notify_all();
                return;
            }
            next = wanted.front();
            wanted.erase(wanted.begin());
        }
        xcb_shm_seg_t segment = 0;
        void* address = nullptr;
        if (Lease* lease = acquire(next.bytes, &segment, &address)) {
            if (lease->fresh) fill(segment, address, next);
            release(lease);
        }
    }
}

void ShmPool::fill(xcb_shm_seg_t segment, void* address, const Wanted& w) {
    FreedMemory::populate(address, w.bytes);
    constexpr std::size_t bandRows = 64;
    const std::size_t stride = std::size_t(w.width) * 4;
    const std::size_t rows = w.bytes / stride;
    for (std::size_t y = 0; y < rows; y += bandRows) {
        const std::size_t n = std::min(bandRows, rows - y);
        // What the rows hold does not matter, only that the server has written each page once.
        std::free(
            xcb_shm_get_image_reply(connection,
                                    xcb_shm_get_image(connection, w.root, 0, 0, uint16_t(w.width), uint16_t(n), ~0u,
                                                      XCB_IMAGE_FORMAT_Z_PIXMAP, segment, uint32_t(y * stride)),
                                    nullptr));
    }
}

void ShmPool::stopPreparing(std::unique_lock<std::mutex>& lock) {
    wanted.clear();
    prepared.wait(lock, [this] { return !preparing; });
    // The thread has left its loop and takes the mutex no more; joined, its stack goes back too.
    if (preparer.joinable()) preparer.join();
}

void ShmPool::release(void* opaque) {
    std::unique_ptr<Lease> lease(static_cast<Lease*>(opaque));
    std::lock_guard lock(lease->pool->mutex);
    lease->pool->segments[lease->index].busy = false;
}

void ShmPool::freeIdle() {
    for (Segment& s : segments)
        if (!s.busy) free(s);
    if (connection) xcb_flush(connection);
}

void ShmPool::trim() {
    std::unique_lock lock(mutex);
    stopPreparing(lock);
    freeIdle();
}

void ShmPool::disconnect() {
    std::unique_lock lock(mutex);
    stopPreparing(lock);
    freeIdle();
    connection = nullptr;
}
