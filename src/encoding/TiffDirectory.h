#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

// The start of a little-endian TIFF file: the 8-byte header and one image file directory, whose
// values that do not fit an entry's 4 bytes follow it.
namespace TiffDirectory {

enum Type : std::uint16_t { Short = 3, Long = 4, Rational = 5 };

struct Entry {
    std::uint16_t tag;
    Type type;
    std::vector<std::uint32_t> values;  // for a Rational: numerator, denominator pairs
};

// The bytes write() fills: header, directory and the out-of-line values. Every type here is a
// whole number of 16-bit words, so each value lands on the even offset TIFF asks for.
qsizetype size(const std::vector<Entry>& entries);

// Writes the header and the directory (entries in ascending tag order) to the start of file.
void write(const std::vector<Entry>& entries, std::uint8_t* file);

}  // namespace TiffDirectory
