#include "platform/OpaquePixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace OpaquePixels {
namespace {

// Below this the threads cost more than they save (a 1080p frame is 8 MB).
constexpr std::size_t parallelFrom = std::size_t(4) << 20;
constexpr unsigned maxThreads = 4;

void applySerial(unsigned char* bits, std::size_t words) {
    // memcpy in and out keeps the access aligned-agnostic and lets the compiler vectorise the loop.
    constexpr std::size_t block = 64;
    uint32_t chunk[block];
    std::size_t i = 0;
    for (; i + block <= words; i += block) {
        std::memcpy(chunk, bits + i * 4, sizeof chunk);
        for (uint32_t& w : chunk) w |= 0xff000000u;
        std::memcpy(bits + i * 4, chunk, sizeof chunk);
    }
    for (; i < words; ++i) bits[i * 4 + 3] = 0xff;
}

}  // namespace

void apply(unsigned char* bits, std::size_t bytes) {
    const std::size_t words = bytes / 4;
    const unsigned threads = bytes < parallelFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, maxThreads);
    if (threads == 1) {
        applySerial(bits, words);
        return;
    }
    const std::size_t share = (words + threads - 1) / threads;
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
        const std::size_t begin = std::min(words, t * share);
        const std::size_t count = std::min(words, begin + share) - begin;
        workers.emplace_back(applySerial, bits + begin * 4, count);
    }
    applySerial(bits, std::min(words, share));
}

}  // namespace OpaquePixels
