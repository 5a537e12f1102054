#include "platform/ShmPool.h"

#include "platform/XcbReply.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Faulting a new segment in page by page from the X server's single thread is the slowest part of
// a first grab; populated up front by a few threads at once, the server finds every page in place.
void populate(void* address, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t chunk = std::size_t(4) << 20;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    const std::size_t share = (bytes / threads + chunk - 1) / chunk * chunk;
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads && t * share < bytes; ++t) {
        auto* begin = static_cast<char*>(address) + t * share;
        const std::size_t length = std::min(share, bytes - t * share);
        workers.emplace_back([begin, length] { madvise(begin, length, MADV_POPULATE_WRITE); });
    }
#else
    (void)address;
    (void)bytes;
#endif
}

} // namespace

ShmPool::ShmPool(xcb_connection_t* c) : connection(c) {}

ShmPool::~ShmPool() {
    for (Segment& s : segments)
        free(s);
}

void ShmPool::free(Segment& s) {
    if (s.address) {
        if (connection)
            xcb_shm_detach(connection, s.xid);
        shmdt(s.address);
    }
    s = Segment{};
}

ShmPool::Lease* ShmPool::acquire(std::size_t bytes, xcb_shm_seg_t* segment, void** address) {
    std::lock_guard lock(mutex);
    if (!connection)
        return nullptr;
    std::size_t index = segments.size();
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (!segments[i].busy && segments[i].address && segments[i].size >= bytes
            && (index == segments.size() || segments[i].size < segments[index].size))
            index = i;
    if (index == segments.size()) {
        Segment s;
        s.size = bytes;
        s.id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (s.id < 0)
            return nullptr;
        s.address = shmat(s.id, nullptr, 0);
        if (s.address == reinterpret_cast<void*>(-1)) {
            shmctl(s.id, IPC_RMID, nullptr);
            return nullptr;
        }
        populate(s.address, bytes);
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
            if (!segments[i].address)
                index = i;
        if (index == segments.size())
            segments.push_back(s);
        else
            segments[index] = s;
    }
    segments[index].busy = true;
    *segment = segments[index].xid;
    *address = segments[index].address;
    return new Lease{shared_from_this(), index};
}

void ShmPool::release(void* opaque) {
    std::unique_ptr<Lease> lease(static_cast<Lease*>(opaque));
    std::lock_guard lock(lease->pool->mutex);
    lease->pool->segments[lease->index].busy = false;
}

void ShmPool::trim() {
    std::lock_guard lock(mutex);
    for (Segment& s : segments)
        if (!s.busy)
            free(s);
    if (connection)
        xcb_flush(connection);
}

void ShmPool::disconnect() {
    std::lock_guard lock(mutex);
    for (Segment& s : segments)
        if (!s.busy)
            free(s);
    if (connection)
        xcb_flush(connection);
    connection = nullptr;
}
