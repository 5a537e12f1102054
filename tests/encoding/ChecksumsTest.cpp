#include "encoding/Checksums.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(i * 131 + (i >> 7));
    return v;
}

}  // namespace

TEST(ChecksumsTest, Crc32IsThePngAndZlibCrc) {
    // The check values of the CRC-32 and Adler-32 catalogues.
    EXPECT_EQ(Checksums::crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Checksums::crc32(0, "IEND", 4), 0xAE426082u);  // the CRC every PNG ends with
    EXPECT_EQ(Checksums::adler32(1, "Wikipedia", 9), 0x11E60398u);
}

TEST(ChecksumsTest, ChecksumsContinueAcrossPieces) {
    const auto data = bytes(100'000);
    const std::uint32_t crc = Checksums::crc32(0, data.data(), data.size());
    const std::uint32_t adler = Checksums::adler32(1, data.data(), data.size());
    for (std::size_t split : {std::size_t(0), std::size_t(1), std::size_t(65521), std::size_t(99'999)}) {
        SCOPED_TRACE(split);
        const std::uint32_t first = Checksums::crc32(0, data.data(), split);
        EXPECT_EQ(Checksums::crc32(first, data.data() + split, data.size() - split), crc);
        const std::uint32_t a1 = Checksums::adler32(1, data.data(), split);
        const std::uint32_t a2 = Checksums::adler32(1, data.data() + split, data.size() - split);
        EXPECT_EQ(Checksums::adler32Combine(a1, a2, data.size() - split), adler);
    }
}

TEST(ChecksumsTest, AdlerCombinesLongRunsOfHighBytes) {
    // Sums near the modulus on both sides are where a missed reduction would show.
    const std::vector<std::uint8_t> high(300'000, 0xff);
    const std::uint32_t whole = Checksums::adler32(1, high.data(), high.size());
    std::uint32_t combined = 1;
    for (std::size_t at = 0; at < high.size(); at += 70'000) {
        const std::size_t n = std::min<std::size_t>(70'000, high.size() - at);
        const std::uint32_t part = Checksums::adler32(1, high.data() + at, n);
        combined = at == 0 ? part : Checksums::adler32Combine(combined, part, n);
    }
    EXPECT_EQ(combined, whole);
}
