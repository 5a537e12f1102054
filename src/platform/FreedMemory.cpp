#include "platform/FreedMemory.h"

#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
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

namespace {

// /proc/self/pagemap gives one 64-bit word per page of the address space.
constexpr std::uint64_t pagePresent = std::uint64_t(1) << 63;
constexpr std::uint64_t pageSwapped = std::uint64_t(1) << 62;
constexpr std::uint64_t pageOfFile = std::uint64_t(1) << 61;

struct Dropping {
    int pagemap;
    std::uintptr_t page;
    std::uintptr_t kernelObject;  // the vDSO's header: the kernel's own object is no file mapping
};

// A page mapped straight from the file, or not in memory at all. A page that is present but not
// the file's, or swapped out, is a private copy someone wrote into (code patched in place).
bool fileOrNone(std::uint64_t word) {
    return (word & pagePresent) ? (word & pageOfFile) != 0 : (word & pageSwapped) == 0;
}

// Drops the pages in [first, end) that are the file's; private copies are kept.
void dropFilePages(const Dropping& d, std::uintptr_t first, std::uintptr_t end) {
    std::vector<std::uint64_t> words((end - first) / d.page);
    const auto bytes = ssize_t(words.size() * sizeof(std::uint64_t));
    if (pread(d.pagemap, words.data(), std::size_t(bytes), off_t(first / d.page * sizeof(std::uint64_t))) != bytes)
        return;
    std::uintptr_t run = first;  // where the pages to drop begin
    for (std::size_t i = 0; i <= words.size(); ++i) {
        if (i < words.size() && fileOrNone(words[i])) continue;
        const std::uintptr_t at = first + i * d.page;
        if (at > run) madvise(reinterpret_cast<void*>(run), at - run, MADV_DONTNEED);
        run = at + d.page;
    }
}

// Called by dl_iterate_phdr, which holds the dynamic linker's lock: no object can be loaded or
// unloaded meanwhile, so every range below stays that object's own mapping of its file.
int dropReadOnlySegments(dl_phdr_info* object, std::size_t, void* data) {
    const Dropping& d = *static_cast<const Dropping*>(data);
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        // Writable segments hold the program's data (and the relocated part that is protected
        // after loading): only segments that were never writable are copies of the file.
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W)) continue;
        const std::uintptr_t from = object->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t to = from + segment.p_memsz;
        if (d.kernelObject >= from && d.kernelObject < to) continue;
        // Whole pages only: a page shared with a neighbouring segment is left alone.
        const std::uintptr_t first = (from + d.page - 1) / d.page * d.page;
        const std::uintptr_t end = to / d.page * d.page;
        if (end > first) dropFilePages(d, first, end);
    }
    return 0;
}

}  // namespace

namespace FreedMemory {

void fewHeaps() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

void giveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void dropCodePages() {
    Dropping d{open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC), std::uintptr_t(sysconf(_SC_PAGESIZE)),
               std::uintptr_t(getauxval(AT_SYSINFO_EHDR))};
    // Without the page map nothing tells the file's pages from written copies: all are kept.
    if (d.pagemap < 0) return;
    dl_iterate_phdr(dropReadOnlySegments, &d);
    close(d.pagemap);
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
