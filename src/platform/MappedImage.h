#pragma once

#include <QImage>
#include <QSize>

#include <functional>

// A new 32-bit image in memory mapped for it alone, which goes back to the system the moment the
// image is released (heap memory of that size would stay with the C library until it trims).
namespace MappedImage {

enum class Pages {
    // Ordinary pages, one fault each on first touch.
    small,
    // Huge pages where the system gives them for the asking: one fault then maps 2 MiB instead of
    // 4 KiB. Where the system hands free memory back to a hypervisor, a huge page taken after a
    // quiet spell can cost more than the small pages it replaces.
    huge,
};

// Falls back to an ordinary image when no mapping can be made. `released` runs after the memory
// has gone back, on whichever thread let go of the image last.
QImage make(const QSize& size, QImage::Format format, Pages pages, std::function<void()> released = {});

}  // namespace MappedImage
