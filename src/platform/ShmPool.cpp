#include "platform/ShmPool.h"

#include "platform/XcbReply.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

ShmPool::ShmPool(xcb_connection_t* c) : connection(c) {}

ShmPool::~ShmPool() {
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
    std::lock_guard lock(mutex);
    freeIdle();
}

void ShmPool::disconnect() {
    std::lock_guard lock(mutex);
    freeIdle();
    connection = nullptr;
}
