#pragma once

#include <cstddef>

// Memory between the program and the system: what it has freed, given back, and what it is about
// to fill, taken in ahead.
namespace FreedMemory {

// Has the threads allocate from at most two of the C library's heaps. Otherwise the threads that
// allocate while others do are given heaps of their own, which outlive them: a capture's threads
// (Qt's image workers, the grab's, the encoder's) leave a dozen behind in the idle agent, and
// giveBack() cannot shrink them to nothing (about 300 kB of private memory between them). One heap
// alone would save a little more, but the encoder's threads then wait on each other's allocations
// and a copy at 5K takes a quarter longer. Called before any thread starts.
void fewHeaps();

// The C library keeps freed heap memory for reuse, and after a capture that is tens of megabytes
// of image buffers an idle agent would go on holding.
void giveBack();

// The pages of program and library code and constants that a capture ran through stay mapped for
// the rest of the process, a few megabytes of its resident figure. They are clean copies of the
// files, which the system may take back at any time and which the next use maps again from the
// file cache without reading the disk: lets go of them now.
void dropCodePages();

// Faults in every page of a fresh buffer (without changing its bytes) with a few threads at once.
// A page's first touch is slow and one thread takes them one by one: the writer that follows,
// whether a painter here or the X server, then finds every page in place.
void populate(const void* address, std::size_t bytes);

}  // namespace FreedMemory
