#pragma once

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

// The floor each row of the capture and copy benchmarks is read against, measured in the same run:
// a memcpy of a frame's bytes, in ms, the median of a few. Into fresh memory, as a new frame lands
// (each page faulted in on the way), or into memory already in place. Negative when no fresh
// memory could be mapped.
inline double frameCopyMs(std::size_t bytes, bool fresh) {
    std::vector<unsigned char> from(bytes, 0x5a);
    std::vector<unsigned char> kept(fresh ? 0 : bytes, 0);
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        // Mapped here rather than allocated: the C library would hand a frame below its mapping
        // threshold back from the heap, pages already in place.
        void* mapped =
            fresh ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : nullptr;
        if (mapped == MAP_FAILED) return -1;
        auto* into = fresh ? static_cast<unsigned char*>(mapped) : kept.data();
        QElapsedTimer clock;
        clock.start();
        std::memcpy(into, from.data(), bytes);
        benchmark::DoNotOptimize(into);
        benchmark::ClobberMemory();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (mapped) munmap(mapped, bytes);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
