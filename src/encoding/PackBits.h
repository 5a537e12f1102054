#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// PackBits run-length coding (Apple's, as TIFF compression 32773 uses it): a header byte n
// followed by n + 1 literal bytes for n in [0, 127], or by one byte repeated 1 - n times for
// n in [-127, -1].
namespace PackBits {

// Appends the coding of one row to out. TIFF codes every row on its own, so runs never cross rows.
void appendRow(const std::uint8_t* row, std::size_t length, std::vector<std::uint8_t>& out);

// The most bytes appendRow can add for a row of this length.
constexpr std::size_t worstCase(std::size_t length) { return length + (length + 127) / 128; }

}  // namespace PackBits
