#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shapes/Result.h"

// Figures recognised by comparison with stored outlines (the heart).
namespace ShapeRecognizer {

struct Template {
    std::string name;
    Points points;  // 64 points around the outline, in the unit square
    Points exact;   // the outline drawn on a match, normalised with the same box
};

// A template from an outline: both lists normalised into the unit square by the outline's box,
// each axis stretched separately. Without exact, the outline itself is drawn on a match.
Template make(std::string name, const Points& points, const std::optional<Points>& exact = std::nullopt);

// The template table, built once on first use.
const std::vector<Template>& templates();

struct TemplateMatch {
    Result result;
    double score = 0;  // mean distance in unit-square units
};

// Compares points (a 64-point ring) with every template at one tilt.
std::optional<TemplateMatch> matchTemplatesOnce(const Points& points, bool yUp);

// Compares a 64-point ring with the templates at seven tilts; the answer keeps the drawn tilt.
std::optional<Result> matchTemplates(const Points& ring, bool yUp);

}  // namespace ShapeRecognizer
