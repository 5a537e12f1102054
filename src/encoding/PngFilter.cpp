#include "encoding/PngFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace PngFilter {

namespace {

std::uint8_t paethPredictor(int left, int above, int aboveLeft) {
    const int p = left + above - aboveLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - above), pc = std::abs(p - aboveLeft);
    if (pa <= pb && pa <= pc) return std::uint8_t(left);
    return std::uint8_t(pb <= pc ? above : aboveLeft);
}

}  // namespace

void apply(Type type, const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, int bpp,
           std::uint8_t* out) {
    *out++ = std::uint8_t(type);
    const std::size_t lead = std::min<std::size_t>(std::size_t(bpp), length);
    switch (type) {
    case Type::None:
        std::memcpy(out, row, length);
        return;
    case Type::Sub:
        std::memcpy(out, row, lead);
        for (std::size_t i = lead; i < length; ++i) out[i] = std::uint8_t(row[i] - row[i - bpp]);
        return;
    case Type::Up:
        for (std::size_t i = 0; i < length; ++i) out[i] = std::uint8_t(row[i] - prior[i]);
        return;
    case Type::Average:
        for (std::size_t i = 0; i < lead; ++i) out[i] = std::uint8_t(row[i] - (prior[i] >> 1));
        for (std::size_t i = lead; i < length; ++i) out[i] = std::uint8_t(row[i] - ((row[i - bpp] + prior[i]) >> 1));
        return;
    case Type::Paeth:
        for (std::size_t i = 0; i < lead; ++i) out[i] = std::uint8_t(row[i] - prior[i]);
        for (std::size_t i = lead; i < length; ++i)
            out[i] = std::uint8_t(row[i] - paethPredictor(row[i - bpp], prior[i], prior[i - bpp]));
        return;
    }
}

std::uint64_t cost(const std::uint8_t* filtered, std::size_t length) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += std::uint64_t(std::abs(int(std::int8_t(filtered[i]))));
    return sum;
}

}  // namespace PngFilter
