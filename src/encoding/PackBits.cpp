#include "encoding/PackBits.h"

#include <algorithm>

namespace PackBits {

namespace {

// The longest run or literal one header byte can describe.
constexpr std::size_t maxRun = 128;
// Runs shorter than this stay inside literals: a two-byte run between literals would cost a
// header of its own and save nothing.
constexpr std::size_t minRun = 3;

std::size_t runLength(const std::uint8_t* p, const std::uint8_t* end) {
    const std::uint8_t* q = p + 1;
    const std::uint8_t* limit = std::min(end, p + maxRun);
    while (q < limit && *q == *p) ++q;
    return std::size_t(q - p);
}

void appendLiteral(const std::uint8_t* from, const std::uint8_t* to, std::vector<std::uint8_t>& out) {
    while (from < to) {
        const std::size_t n = std::min<std::size_t>(maxRun, std::size_t(to - from));
        out.push_back(std::uint8_t(n - 1));
        out.insert(out.end(), from, from + n);
        from += n;
    }
}

}  // namespace

void appendRow(const std::uint8_t* row, std::size_t length, std::vector<std::uint8_t>& out) {
    const std::uint8_t* end = row + length;
    const std::uint8_t* literal = row;
    const std::uint8_t* p = row;
    while (p < end) {
        const std::size_t run = runLength(p, end);
        // A run of two pays off only where no literal is open (it then costs two bytes either way
        // but ends cleanly), so it is taken only at a literal's start.
        if (run >= minRun || (run == 2 && p == literal)) {
            appendLiteral(literal, p, out);
            out.push_back(std::uint8_t(1 - int(run)));
            out.push_back(*p);
            p += run;
            literal = p;
        } else {
            p += run;
        }
    }
    appendLiteral(literal, end, out);
}

}  // namespace PackBits
