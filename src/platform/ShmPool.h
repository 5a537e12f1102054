#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Shared-memory segments that the X server writes grabs into. A fresh segment costs more than the
// grab itself (every page is faulted in and zeroed on first touch, on both sides, and the server
// takes its faults one by one in its only thread), so a segment whose image has been released is
// kept, attached, for the next grab until trim() frees it, and one can be made ready ahead.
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
    // Whether a kept segment of at least `bytes` is free.
    bool keeps(std::size_t bytes);
    // Makes a segment of `bytes` ready for grabs of `width`-pixel rows of `root`, on a thread of
    // the pool's: both sides fault its pages in, the server by grabbing into it a band at a time
    // (each band holds the server up for a fraction of a millisecond). Nothing is done when such a
    // segment is kept already.
    void prepare(std::size_t bytes, xcb_window_t root, int width);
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
    struct Wanted {
        std::size_t bytes;
        xcb_window_t root;
        int width;
    };
    void free(Segment& s);
    // Frees every segment no image uses any more; the caller holds the mutex.
    void freeIdle();
    // Whether a free kept segment of at least `bytes` exists; the caller holds the mutex.
    bool keepsLocked(std::size_t bytes) const;
    // The preparing thread's work: every wanted segment, until none is left.
    void prepareWanted();
    void fill(xcb_shm_seg_t segment, void* address, const Wanted& wanted);
    // Drops the wanted segments and waits for the one being prepared; the caller holds `lock`.
    void stopPreparing(std::unique_lock<std::mutex>& lock);

    std::mutex mutex;
    std::condition_variable prepared;
    xcb_connection_t* connection;
    std::vector<Segment> segments;
    std::vector<Wanted> wanted;
    bool preparing = false;
    std::thread preparer;
};
