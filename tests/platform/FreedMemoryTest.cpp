#include "platform/FreedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::size_t pageBytes = 4096;
// A fault maps the file's pages around it too, 64 KB aligned by default: the pages checked are the
// middle ones of the array, which nothing else reads.
constexpr std::size_t window = 65536;
constexpr std::size_t pages = 4 * window / pageBytes;
constexpr std::size_t checkedFrom = window / pageBytes, checkedTo = pages - window / pageBytes;

// Constants of this program, on pages of their own in a segment that is never writable. Read
// through a volatile pointer, so that every read is one of memory.
alignas(window) const unsigned char constants[pages * pageBytes] = {1};
const volatile unsigned char* bytes() { return constants; }

// Whether the page at `address` is mapped in this process now (its word in the page map).
bool mapped(const volatile void* address) {
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::uint64_t word = 0;
    const auto index = reinterpret_cast<std::uintptr_t>(address) / std::uintptr_t(sysconf(_SC_PAGESIZE));
    const bool read = pread(fd, &word, sizeof word, off_t(index * sizeof word)) == ssize_t(sizeof word);
    close(fd);
    return read && (word >> 63) != 0;
}

}  // namespace

TEST(FreedMemoryTest, CodePagesThatAreTheFilesAreLetGoAndReadBackTheSame) {
    ASSERT_EQ(sysconf(_SC_PAGESIZE), long(pageBytes));
    for (std::size_t p = 0; p < pages; ++p) ASSERT_EQ(bytes()[p * pageBytes], p == 0 ? 1 : 0);
    for (std::size_t p = checkedFrom; p < checkedTo; ++p) ASSERT_TRUE(mapped(bytes() + p * pageBytes)) << "page " << p;
    FreedMemory::dropCodePages();
    for (std::size_t p = checkedFrom; p < checkedTo; ++p) EXPECT_FALSE(mapped(bytes() + p * pageBytes)) << "page " << p;
    EXPECT_EQ(bytes()[0], 1);
    EXPECT_EQ(bytes()[checkedFrom * pageBytes], 0);
}

// As when code is patched in place: the page becomes a private copy, which the file cannot give
// back.
TEST(FreedMemoryTest, APageWrittenIntoKeepsWhatWasWritten) {
    const std::size_t written = checkedFrom + 1;
    auto* page = const_cast<unsigned char*>(constants + written * pageBytes);
    ASSERT_EQ(mprotect(page, pageBytes, PROT_READ | PROT_WRITE), 0);
    page[7] = 0x5a;
    ASSERT_EQ(mprotect(page, pageBytes, PROT_READ), 0);
    FreedMemory::dropCodePages();
    EXPECT_EQ(bytes()[written * pageBytes + 7], 0x5a);
}
