#include "encoding/BandPool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(BandPoolTest, RunsEveryBandOnceAndReturnsWhenAllHaveRun) {
    struct Case {
        int count, threads;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{3, 0}, Case{200, 0}, Case{200, 1}, Case{7, 2}}) {
        SCOPED_TRACE(testing::Message() << c.count << " bands on " << c.threads << " threads");
        std::vector<std::atomic<int>> calls(std::size_t(c.count));
        BandPool::run(
            c.count, [&](int i) { calls[std::size_t(i)].fetch_add(1); }, c.threads);
        for (const auto& n : calls) EXPECT_EQ(n.load(), 1);
    }
}

TEST(BandPoolTest, OneThreadMeansTheCallersOwn) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> elsewhere{false};
    BandPool::run(
        50, [&](int) { elsewhere = elsewhere || std::this_thread::get_id() != caller; }, 1);
    EXPECT_FALSE(elsewhere);
}

TEST(BandPoolTest, RunsFromSeveralThreadsAtOnce) {
    // Two copies encoding at the same time share the pool; neither may wait for the other's bands.
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int round = 0; round < 20; ++round) BandPool::run(64, [&](int) { total.fetch_add(1); });
        });
    for (auto& c : callers) c.join();
    EXPECT_EQ(total.load(), 4 * 20 * 64);
}
