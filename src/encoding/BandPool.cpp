#include "encoding/BandPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace BandPool {

namespace {

QThreadPool& pool() {
    static QThreadPool instance;
    static const bool sized = [] {
        instance.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        // Keep the threads through a burst of copies; they cost nothing while idle.
        instance.setExpiryTimeout(60'000);
        return true;
    }();
    (void)sized;
    return instance;
}

// Shared by the caller and its helpers. A helper that gets a thread only after the caller has
// finished every band must not touch the work any more, and the caller must not wait for it: the
// pool may be busy, and waiting for queued helpers would then stall the copy for nothing.
struct Run {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    bool closed = false;
};

void drain(Run& run, int count, const std::function<void(int)>& work) {
    for (int i = run.next.fetch_add(1); i < count; i = run.next.fetch_add(1)) work(i);
}

}  // namespace

int threadCount() { return pool().maxThreadCount(); }

// With nothing to wait for, the pool ends and joins every thread it has.
void letThreadsGo() { pool().waitForDone(0); }

void run(int count, const std::function<void(int)>& work, int threads) {
    if (count <= 0) return;
    const int wanted = threads > 0 ? std::min(threads, threadCount()) : threadCount();
    const int helpers = std::min(wanted, count) - 1;
    auto shared = std::make_shared<Run>();
    for (int h = 0; h < helpers; ++h)
        pool().start([shared, count, &work] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->closed) return;
                ++shared->running;
            }
            drain(*shared, count, work);
            std::lock_guard lock(shared->mutex);
            --shared->running;
            shared->idle.notify_all();
        });
    drain(*shared, count, work);
    std::unique_lock lock(shared->mutex);
    shared->closed = true;
    shared->idle.wait(lock, [&] { return shared->running == 0; });
}

}  // namespace BandPool
