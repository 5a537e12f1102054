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

}  // namespace BandPool
