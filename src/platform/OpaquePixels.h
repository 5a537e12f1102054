#pragma once

#include <cstddef>

// An X server leaves the fourth byte of a 24-bit pixel undefined (usually 0), while QImage's
// Format_RGB32 promises 0xff there and some of Qt's blending paths copy that byte as alpha. Setting it
// in place makes the grabbed buffer a truthful Format_RGB32 image without a conversion copy; large
// buffers are split over a few threads, because one core cannot saturate the memory bus.
namespace OpaquePixels {

void apply(unsigned char* bits, std::size_t bytes);

}  // namespace OpaquePixels
