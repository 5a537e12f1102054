#pragma once

#include <QImage>
#include <QSize>

#include <functional>

// A new 32-bit image in memory mapped for it alone, which goes back to the system the moment the
// image is released (heap memory of that size would stay with the C library until it trims).
//
// The pages are ordinary ones. Huge pages would take one fault per 2 MiB instead of one per 4 KiB,
// but where the system hands free memory back to a hypervisor (a virtual machine's balloon with
// free page reporting), every huge page free for a few seconds has been handed back, and taking one
// again costs the host's faults: a 4K frame then takes 35 to 65 ms to fault in instead of 2, and
// ordinary pages, faulted in by a few threads, a few milliseconds.
namespace MappedImage {

// Falls back to an ordinary image when no mapping can be made. `released` runs after the memory
// has gone back, on whichever thread let go of the image last.
QImage make(const QSize& size, QImage::Format format, std::function<void()> released = {});

}  // namespace MappedImage
