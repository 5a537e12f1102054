#include "shapes/ClosedShape.h"

#include "shapes/Corners.h"
#include "shapes/EllipseFit.h"
#include "shapes/Geometry.h"
#include "shapes/Quadrilateral.h"
#include "shapes/Resample.h"
#include "shapes/Star.h"
#include "shapes/Templates.h"

namespace ShapeRecognizer {

namespace {

// An ellipse this good wins before any other stage; one up to the rough limit only after all.
constexpr double cleanEllipse = 0.05;
constexpr double roughEllipse = 0.08;
// Five or more corners rule the ellipse out.
constexpr size_t maxEllipseCorners = 4;
// Mean distance of the ring from the corner polygon, relative to the diagonal.
constexpr double polygonFit = 0.04;

std::optional<Result> polygonShape(const Points& ring, const std::vector<size_t>& corners, double diag) {
    Points poly;
    for (size_t i : corners) poly.push_back(ring[i]);
    if (!(polygonDistance(ring, poly) / diag < polygonFit) || !isSimple(poly)) return std::nullopt;
    if (poly.size() == 3) return closedFigure("triangulo", poly);
    if (auto rect = rectangle(poly))
        return closedFigure(rect->diamond ? "rombo" : "rectangulo", std::move(rect->points));
    if (auto v = rhombus(poly)) return closedFigure("rombo", std::move(*v));
    return closedFigure("cuadrilatero", poly);
}

}  // namespace

std::optional<Result> closedShape(const Points& points, double diag, bool yUp) {
    if (points.size() < 5) return std::nullopt;
    const Points ring = ringResample(points);
    const std::vector<size_t> corners = findCorners(ring);
    const size_t k = corners.size();
    const auto ell = ellipseFit(ring);

    if (ell && ell->err < cleanEllipse && k <= maxEllipseCorners) return ell->result;
    if (auto star = starShape(ring, corners, diag, yUp)) return star;
    if (k == 3 || k == 4) {
        if (auto polygon = polygonShape(ring, corners, diag)) return polygon;
    }
    if (auto figure = matchTemplates(ring, yUp)) return figure;
    if (auto v = rhombusByAxes(ring, diag)) return closedFigure("rombo", std::move(*v));
    if (ell && ell->err < roughEllipse && k <= maxEllipseCorners) return ell->result;
    return std::nullopt;
}

}  // namespace ShapeRecognizer
