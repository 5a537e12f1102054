// Runs the recognizer over strokes drawn by people: the unistroke gesture study and the drawn
// shapes set, in the folder the build was given. Every answer must be a well-formed shape, and each
// gesture that names a shape the recognizer knows must be recognised at least as often as it is now.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/ShapeRecognizer.h"

using namespace ShapeRecognizer;
namespace fs = std::filesystem;

namespace {

struct Sample {
    std::string set;      // unistroke or drawn-shapes
    std::string gesture;  // what the person was asked to draw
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

// unistroke/sNN/<speed>/<gesture><NN>.xml, one stroke each; drawn-shapes/<gesture>/<name>.json,
// one or more strokes each.
std::vector<Sample> loadStrokes(const fs::path& root) {
    std::vector<Sample> samples;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& path = entry.path();
        const std::string id = fs::relative(path, root).string();
        const std::string set = fs::relative(path, root).begin()->string();
        if (path.extension() == ".xml") {
            std::string gesture = path.stem().string();
            gesture.erase(gesture.find_last_not_of("0123456789") + 1);
            samples.push_back({set, gesture, id, unistrokePoints(readAll(path))});
        } else if (path.extension() == ".json") {
            int k = 0;
            for (Points& stroke : drawnStrokes(readAll(path)))
                samples.push_back(
                    {set, path.parent_path().filename().string(), id + "#" + std::to_string(++k), std::move(stroke)});
        }
    }
    return samples;
}

const std::vector<Sample>& realStrokes() {
    static const std::vector<Sample> samples = loadStrokes(GLIMMERLY_STROKES_DATA);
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
    const auto& samples = realStrokes();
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

// For each gesture that names a shape, how many of its strokes come out as that shape: never fewer
// than today (the floor, to be raised by a change that recognises more), so that a change that
// loses recognitions fails. The shapes a gesture may rightly become include the general form of a
// drawn special one (a rectangle drawn a little askew is a quadrilateral).
TEST(RealStrokesTest, EachGestureIsRecognisedAsItsShapeAtLeastAsOftenAsToday) {
    // Floors: of 150 strokes per unistroke gesture and 117 to 144 per drawn shape.
    struct Case {
        std::string set, gesture;
        std::set<std::string> shapes;
        int floor;
    };
    const Case cases[] = {
        {"unistroke", "circle", {"circulo", "elipse"}, 124},
        {"unistroke", "rectangle", {"rectangulo", "cuadrilatero"}, 149},
        {"unistroke", "triangle", {"triangulo"}, 150},
        {"unistroke", "star", {"estrella"}, 150},
        {"unistroke", "check", {"visto"}, 116},
        {"unistroke", "arrow", {"flecha"}, 66},
        {"drawn-shapes", "circle", {"circulo", "elipse"}, 120},
        {"drawn-shapes", "oval", {"circulo", "elipse"}, 125},
        {"drawn-shapes", "rectangle", {"rectangulo", "cuadrilatero"}, 111},
        {"drawn-shapes", "square", {"rectangulo", "cuadrilatero"}, 134},
        {"drawn-shapes", "triangle", {"triangulo"}, 116},
        {"drawn-shapes", "diamond", {"rombo", "cuadrilatero"}, 97},
    };
    const auto& samples = realStrokes();
    for (const Case& c : cases) {
        std::map<std::string, int> answers;
        int strokes = 0;
        for (const Sample& s : samples) {
            if (s.set != c.set || s.gesture != c.gesture) continue;
            ++strokes;
            const auto r = recognize(s.points, false);
            ++answers[r ? r->name : "(ninguna)"];
        }
        int recognised = 0;
        std::ostringstream counts;
        for (const auto& [shape, count] : answers) {
            if (c.shapes.contains(shape)) recognised += count;
            counts << " " << shape << " " << count;
        }
        ASSERT_GT(strokes, 0) << c.set << "/" << c.gesture << " has no strokes";
        EXPECT_GE(recognised, c.floor) << c.set << "/" << c.gesture << ": " << recognised << " of " << strokes
                                       << " recognised, at least " << c.floor << " expected; answers:" << counts.str();
    }
}
