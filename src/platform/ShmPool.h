#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Shared-memory segments that the X server writes grabs into. A fresh segment costs more than the
// grab itself (every page is faulted in and zeroed on first touch, on both sides), so a segment
// whose image has been released is kept, attached, for the next grab until trim() frees it.
// Images may outlive the grabber: the pool lives as long as the last of them.
class ShmPool : public std::enable_shared_from_this<ShmPool> {
public:
    struct Lease {
        std::shared_ptr<ShmPool> pool;
        std::size_t index;
        bool fresh;  // the segment was made for this lease: none of its pages is in place yet
    };

    explicit ShmPool(xcb_connection_t* connection);
    ~ShmPool();

    // A segment of at least `bytes`, attached to the server; null when none can be made.
    Lease* acquire(std::size_t bytes, xcb_shm_seg_t* segment, void** address);
    // The image cleanup: the segment becomes free for reuse.
    static void release(void* lease);
    // Frees every segment that no image uses.
    void trim();
    // The connection is going away: nothing is sent to the server from now on.
    void disconnect();

private:
    struct Segment {
        int id = -1;
        void* address = nullptr;
        std::size_t size = 0;
        xcb_shm_seg_t xid = 0;
        bool busy = false;
    };
    void free(Segment& s);
    // Frees every segment no image uses any more; the caller holds the mutex.
    void freeIdle();

    std::mutex mutex;
    xcb_connection_t* connection;
    std::vector<Segment> segments;
};
