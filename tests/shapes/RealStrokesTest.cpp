// Runs the recognizer over strokes drawn by people (the unistroke gesture study and the drawn
// shapes set, in the folder the build was given). Which shape each gesture gives is a measurement,
// not a test; what must hold is that every answer is a well-formed shape.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/ShapeRecognizer.h"

using namespace ShapeRecognizer;
namespace fs = std::filesystem;

namespace {

struct Sample {
    std::string id;
    Points points;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// <Point X="66" Y="252" T="…" /> elements, in order.
Points unistrokePoints(const std::string& xml) {
    Points points;
    for (size_t at = xml.find("<Point "); at != std::string::npos; at = xml.find("<Point ", at + 1)) {
        const size_t x = xml.find("X=\"", at), y = xml.find("Y=\"", at);
        points.push_back({std::strtod(xml.c_str() + x + 3, nullptr), std::strtod(xml.c_str() + y + 3, nullptr)});
    }
    return points;
}

// [[["x","y"], …], …]: one list of string-valued points per stroke.
std::vector<Points> drawnStrokes(const std::string& json) {
    std::vector<Points> strokes;
    std::vector<double> values;
    int depth = 0;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '[' && ++depth == 2)
            strokes.emplace_back();
        else if (c == ']') {
            if (depth == 3 && values.size() == 2 && !strokes.empty()) strokes.back().push_back({values[0], values[1]});
            if (depth == 3) values.clear();
            --depth;
        } else if (c == '"') {
            const size_t end = json.find('"', i + 1);
            values.push_back(std::strtod(json.substr(i + 1, end - i - 1).c_str(), nullptr));
            i = end;
        }
    }
    return strokes;
}

std::vector<Sample> loadStrokes(const fs::path& root) {
    std::vector<Sample> samples;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& path = entry.path();
        const std::string id = fs::relative(path, root).string();
        if (path.extension() == ".xml") {
            samples.push_back({id, unistrokePoints(readAll(path))});
        } else if (path.extension() == ".json") {
            int k = 0;
            for (Points& stroke : drawnStrokes(readAll(path)))
                samples.push_back({id + "#" + std::to_string(++k), std::move(stroke)});
        }
    }
    return samples;
}

bool countFits(const std::string& name, size_t count) {
    static const std::map<std::string, size_t> counts{
        {"linea", 2},     {"flecha", 5},     {"visto", 3}, {"circulo", 73},     {"elipse", 73},
        {"triangulo", 4}, {"rectangulo", 5}, {"rombo", 5}, {"cuadrilatero", 5}, {"corazon", 201}};
    if (name == "arco") return count >= 13;
    if (name == "estrella") return count == 6 || count == 11;
    const auto it = counts.find(name);
    return it != counts.end() && it->second == count;
}

}  // namespace

TEST(RealStrokesTest, EveryAnswerIsAWellFormedShapeAndMirrorsWithYUp) {
    const auto samples = loadStrokes(GLIMMERLY_STROKES_DATA);
    ASSERT_GT(samples.size(), 3000u) << "the real strokes in " GLIMMERLY_STROKES_DATA;

    std::map<std::string, int> answered;
    for (const Sample& s : samples) {
        ASSERT_FALSE(s.points.empty()) << s.id;
        // Both sets have y growing downwards.
        const auto r = recognize(s.points, false);
        const auto again = recognize(s.points, false);
        ASSERT_EQ(r.has_value(), again.has_value()) << s.id;
        if (!r) continue;
        ++answered[r->name];
        EXPECT_EQ(r->points, again->points) << s.id;
        EXPECT_TRUE(countFits(r->name, r->points.size())) << s.id << ": " << r->name << " with " << r->points.size();
        for (const Point& p : r->points) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << s.id;

        const auto mirrored = recognize(Strokes::mirroredY(s.points), true);
        ASSERT_TRUE(mirrored.has_value()) << s.id;
        EXPECT_EQ(mirrored->name, r->name) << s.id;
    }
    EXPECT_GT(answered.size(), 5u) << "the data set draws many kinds of shape";
}
