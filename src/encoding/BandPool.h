#pragma once

#include <functional>

// Runs the bands of an image encoding on a small pool of threads kept for the purpose, so that a
// copy never waits behind unrelated work on Qt's global pool.
namespace BandPool {

// The number of threads the pool runs at most: one per core.
int threadCount();

// Calls work(i) for every i in [0, count), on up to `threads` threads at once (0: threadCount()),
// the calling thread being one of them, and returns when every call has returned. The calls take
// band indices in increasing order, so the first bands start first.
void run(int count, const std::function<void(int)>& work, int threads = 0);

// Ends the kept threads now rather than at their expiry: each holds its stack and a heap of the C
// library's for its own allocations, which an idle program need not keep. The next run starts
// new ones. Leaves them while any work is under way.
void letThreadsGo();

}  // namespace BandPool
