#pragma once

#include <cstddef>
#include <cstdint>

// PNG's per-row prediction filters (filter method 0). A filtered row is the filter's type byte
// followed by each byte minus its prediction from the byte to the left (bpp bytes back), the byte
// above, or both; the decoder adds the prediction back.
namespace PngFilter {

enum class Type : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Writes 1 + length bytes to out: the type byte, then `row` filtered against `prior`, the row
// above as unfiltered bytes (all zero above the first row).
void apply(Type type, const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, int bpp,
           std::uint8_t* out);

// The usual estimate of how well a filtered row compresses: the sum of its bytes read as signed
// values, by magnitude. Smaller is better.
std::uint64_t cost(const std::uint8_t* filtered, std::size_t length);

}  // namespace PngFilter
