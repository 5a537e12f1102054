#include "encoding/Checksums.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace Checksums {

namespace {

// The largest prime below 2^16, the modulus of both Adler-32 sums.
constexpr std::uint64_t adlerModulus = 65521;

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t length) {
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), length);
}

std::uint32_t adler32(std::uint32_t adler, const void* data, std::size_t length) {
    return isal_adler32(adler, static_cast<const unsigned char*>(data), length);
}

std::uint32_t adler32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    // A = 1 + sum of bytes, B = sum of the running A after each byte. Over a concatenation the
    // second part's running sums all carry the first part's A - 1 on top of their own:
    //   A = A1 + A2 - 1,   B = B1 + B2 + n2 * (A1 - 1).
    const std::uint64_t a1 = first & 0xffff, b1 = first >> 16;
    const std::uint64_t a2 = second & 0xffff, b2 = second >> 16;
    const std::uint64_t n2 = secondLength % adlerModulus;
    const std::uint64_t a = (a1 + a2 + adlerModulus - 1) % adlerModulus;
    const std::uint64_t b = (b1 + b2 + n2 * ((a1 + adlerModulus - 1) % adlerModulus)) % adlerModulus;
    return std::uint32_t(b << 16 | a);
}

}  // namespace Checksums
