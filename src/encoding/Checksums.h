#pragma once

#include <cstddef>
#include <cstdint>

// The two checksums of PNG files, computed with ISA-L's vectorised routines.
namespace Checksums {

// CRC-32 with the polynomial and bit order of PNG chunks and zlib (the reflected 0xEDB88320 form,
// ISA-L's crc32_gzip_refl); crc32(0, ...) starts a checksum, passing the last result continues it.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t length);

// Adler-32 of zlib streams; adler32(1, ...) starts one.
std::uint32_t adler32(std::uint32_t adler, const void* data, std::size_t length);

// The Adler-32 of the concatenation of two byte strings from the checksum of each and the second's
// length, so that bands checksummed on different threads give the stream's checksum.
std::uint32_t adler32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);

}  // namespace Checksums
