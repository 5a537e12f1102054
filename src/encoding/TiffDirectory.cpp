#include "encoding/TiffDirectory.h"

namespace TiffDirectory {

namespace {

constexpr qsizetype headerBytes = 8;
constexpr qsizetype entryBytes = 12;

qsizetype valueCount(const Entry& e) { return qsizetype(e.type == Rational ? e.values.size() / 2 : e.values.size()); }

qsizetype valueBytes(const Entry& e) { return valueCount(e) * (e.type == Short ? 2 : e.type == Long ? 4 : 8); }

qsizetype directoryEnd(const std::vector<Entry>& entries) {
    return headerBytes + 2 + qsizetype(entries.size()) * entryBytes + 4;
}

class LittleEndian {
public:
    explicit LittleEndian(std::uint8_t* at) : p_(at) {}
    void u16(std::uint32_t v) {
        p_[0] = std::uint8_t(v);
        p_[1] = std::uint8_t(v >> 8);
        p_ += 2;
    }
    void u32(std::uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    // A rational is written as its two longs.
    void value(Type type, std::uint32_t v) { type == Short ? u16(v) : u32(v); }

private:
    std::uint8_t* p_;
};

}  // namespace

qsizetype size(const std::vector<Entry>& entries) {
    qsizetype total = directoryEnd(entries);
    for (const Entry& e : entries)
        if (valueBytes(e) > 4) total += valueBytes(e);
    return total;
}

void write(const std::vector<Entry>& entries, std::uint8_t* file) {
    LittleEndian out(file);
    out.u16('I' | 'I' << 8);
    out.u16(42);
    out.u32(std::uint32_t(headerBytes));  // the directory follows the header
    out.u16(std::uint32_t(entries.size()));
    qsizetype extra = directoryEnd(entries);
    for (const Entry& e : entries) {
        out.u16(e.tag);
        out.u16(e.type);
        out.u32(std::uint32_t(valueCount(e)));
        const qsizetype bytes = valueBytes(e);
        if (bytes <= 4) {
            for (std::uint32_t v : e.values) out.value(e.type, v);
            for (qsizetype pad = bytes; pad < 4; pad += 2) out.u16(0);
            continue;
        }
        out.u32(std::uint32_t(extra));
        LittleEndian far(file + extra);
        for (std::uint32_t v : e.values) far.value(e.type, v);
        extra += bytes;
    }
    out.u32(0);  // no further image
}

}  // namespace TiffDirectory
