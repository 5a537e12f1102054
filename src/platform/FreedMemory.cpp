#include "platform/FreedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void giveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void populate(const void* address, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(address) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(address) + bytes;
    if (!address || end <= first) return;
    const std::size_t length = end - first;
    constexpr std::size_t chunk = std::size_t(1) << 20;
    const std::size_t threads =
        std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), length / chunk), 1, 4);
    const std::size_t share = (length / threads + page - 1) / page * page;
    auto fault = [](std::uintptr_t from, std::size_t count) {
        madvise(reinterpret_cast<void*>(from), count, MADV_POPULATE_WRITE);
    };
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < threads && t * share < length; ++t)
        workers.emplace_back(fault, first + t * share, std::min(share, length - t * share));
    fault(first, std::min(share, length));
#else
    (void)address;
    (void)bytes;
#endif
}

}  // namespace FreedMemory
