#pragma once

#include <string>
#include <utility>

#include "shapes/Point.h"

namespace ShapeRecognizer {

// A recognised shape: its name ("linea", "flecha", "visto", "arco", "circulo", "elipse",
// "triangulo", "rectangulo", "rombo", "cuadrilatero", "estrella", "corazon") and the perfect
// figure as a polyline in the input's coordinates.
struct Result {
    std::string name;
    Points points;
};

// A closed figure's polyline: the vertices followed by the first one again.
inline Result closedFigure(std::string name, Points vertices) {
    if (!vertices.empty()) vertices.push_back(vertices.front());
    return {std::move(name), std::move(vertices)};
}

}  // namespace ShapeRecognizer
