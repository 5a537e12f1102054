// libFuzzer target for the shape recognizer: arbitrary lists of finite points must give no
// crash, no sanitizer report, the same answer twice, and only finite points of the documented
// count for each shape name.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "shapes/ShapeRecognizer.h"

using ShapeRecognizer::Point;
using ShapeRecognizer::Points;

namespace {

// The first byte chooses yUp (bit 0) and how the rest is read (bit 1): raw doubles, skipping
// any that are not finite, or 16-bit integers in quarter points, which reach far more of the
// recognizer's stages than random doubles do.
Points decode(const uint8_t* data, size_t size, bool& yUp) {
    Points points;
    if (size == 0) return points;
    yUp = (data[0] & 1) != 0;
    const bool dense = (data[0] & 2) != 0;
    data += 1;
    size -= 1;
    std::vector<double> values;
    if (dense) {
        for (size_t i = 0; i + 2 <= size; i += 2) {
            int16_t v;
            std::memcpy(&v, data + i, 2);
            values.push_back(v / 4.0);
        }
    } else {
        for (size_t i = 0; i + 8 <= size; i += 8) {
            double v;
            std::memcpy(&v, data + i, 8);
            if (std::isfinite(v)) values.push_back(v);
        }
    }
    for (size_t i = 0; i + 1 < values.size(); i += 2) points.push_back({values[i], values[i + 1]});
    return points;
}

bool countFits(const std::string& name, size_t count) {
    static const std::map<std::string, size_t> exact{
        {"linea", 2},     {"flecha", 5},     {"visto", 3}, {"circulo", 73},     {"elipse", 73},
        {"triangulo", 4}, {"rectangulo", 5}, {"rombo", 5}, {"cuadrilatero", 5}, {"corazon", 201}};
    if (name == "arco") return count >= 13 && count <= 65;
    if (name == "estrella") return count == 6 || count == 11;
    const auto it = exact.find(name);
    return it != exact.end() && it->second == count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool yUp = true;
    const Points points = decode(data, size, yUp);
    const auto first = ShapeRecognizer::recognize(points, yUp);
    const auto second = ShapeRecognizer::recognize(points, yUp);
    if (first.has_value() != second.has_value()) std::abort();
    if (!first) return 0;
    if (first->name != second->name || first->points != second->points) std::abort();
    if (!countFits(first->name, first->points.size())) std::abort();
    for (const Point& p : first->points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    return 0;
}
