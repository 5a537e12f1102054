#include "editor/MarkHitTest.h"

#include "editor/AnnotationPainter.h"
#include "editor/StepMarker.h"

#include <algorithm>
#include <cmath>

namespace MarkHitTest {
namespace {

double length(QPointF v) { return std::hypot(v.x(), v.y()); }

double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double squared = QPointF::dotProduct(ab, ab);
    const double t = squared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / squared, 0.0, 1.0) : 0.0;
    return length(p - (a + t * ab));
}

double polylineDistance(QPointF p, const std::vector<QPointF>& points) {
    double best = length(p - points.front());
    for (std::size_t i = 1; i < points.size(); ++i) best = std::min(best, segmentDistance(p, points[i - 1], points[i]));
    return best;
}

// Distance from p to a rectangle's outline, from inside or outside.
double outlineDistance(QPointF p, const QRectF& r) {
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    if (dx > 0 || dy > 0) return std::hypot(dx, dy);
    return std::min({p.x() - r.left(), r.right() - p.x(), p.y() - r.top(), r.bottom() - p.y()});
}

// Distance from p to the ellipse inscribed in r: the nearest point of the ellipse found by a few
// steps that move a point on the quarter ellipse towards p along the curve's local circle of
// curvature; three steps leave an error far below a point.
double ellipseDistance(QPointF p, const QRectF& r) {
    const double a = r.width() / 2, b = r.height() / 2;
    if (a < 0.5 || b < 0.5) return outlineDistance(p, r);
    const QPointF d = p - r.center();
    const double px = std::abs(d.x()), py = std::abs(d.y());
    double tx = std::sqrt(0.5), ty = std::sqrt(0.5);
    for (int step = 0; step < 3; ++step) {
        const double x = a * tx, y = b * ty;
        const double ex = (a * a - b * b) * tx * tx * tx / a;
        const double ey = (b * b - a * a) * ty * ty * ty / b;
        const double rr = std::hypot(x - ex, y - ey), q = std::hypot(px - ex, py - ey);
        if (q < 1e-9) break;
        tx = std::clamp(((px - ex) * rr / q + ex) / a, 0.0, 1.0);
        ty = std::clamp(((py - ey) * rr / q + ey) / b, 0.0, 1.0);
        const double t = std::hypot(tx, ty);
        tx /= t;
        ty /= t;
    }
    return std::hypot(px - a * tx, py - b * ty);
}

// Distance from p to a filled rectangle: zero inside.
double areaDistance(QPointF p, const QRectF& r) {
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

bool insideTriangle(QPointF p, QPointF a, QPointF b, QPointF c) {
    const auto side = [](QPointF u, QPointF v, QPointF w) {
        return (v.x() - u.x()) * (w.y() - u.y()) - (v.y() - u.y()) * (w.x() - u.x());
    };
    const double d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

bool hitsArrow(const Annotation& mark, QPointF p) {
    const QPointF s = mark.points.front(), e = mark.points.back();
    if (segmentDistance(p, s, e) <= mark.width / 2 + markReach) return true;
    const double head = arrowHeadLength(mark.width);
    const double angle = std::atan2(e.y() - s.y(), e.x() - s.x());
    constexpr double spread = 0.42;
    const QPointF left = e - head * QPointF(std::cos(angle - spread), std::sin(angle - spread));
    const QPointF right = e - head * QPointF(std::cos(angle + spread), std::sin(angle + spread));
    return insideTriangle(p, e, left, right) || segmentDistance(p, e, left) <= markReach
           || segmentDistance(p, left, right) <= markReach || segmentDistance(p, right, e) <= markReach;
}

}  // namespace

bool hits(const Annotation& mark, QPointF p) {
    if (mark.points.empty()) return false;
    // Most marks lie far from the press: their painted area, grown by the reach, rules them out. A
    // text's area needs its font's measures; a bound without them comes first (no glyph is wider
    // than two ems, no line higher).
    if (mark.tool == Tool::text) {
        const QPointF a = mark.points.front();
        const double em = mark.fontSize;
        const QRectF bound(a.x() - em, a.y() - em, em * (2 * mark.text.size() + 2), 3 * em);
        if (!bound.contains(p)) return false;
    }
    const QRectF area = paintedArea(mark).adjusted(-markReach, -markReach, markReach, markReach);
    if (!area.contains(p)) return false;
    const QRectF box = mark.rectFromPoints();
    switch (mark.tool) {
    case Tool::pencil:
        return polylineDistance(p, mark.points) <= mark.width / 2 + markReach;
    case Tool::marker:
        return polylineDistance(p, mark.points) <= markerWidth(mark.width) / 2 + markReach;
    case Tool::line:
        return segmentDistance(p, mark.points.front(), mark.points.back()) <= mark.width / 2 + markReach;
    case Tool::arrow:
        return hitsArrow(mark, p);
    case Tool::rectangle:
        return outlineDistance(p, box) <= mark.width / 2 + markReach;
    case Tool::ellipse:
        return ellipseDistance(p, box) <= mark.width / 2 + markReach;
    case Tool::text:
        return !mark.text.isEmpty()
               && areaDistance(p, QRectF(mark.points.front(), textSize(mark.text, annotationFont(mark.fontSize))))
                      <= markReach;
    case Tool::pixelate:
    case Tool::blur:
        return areaDistance(p, box) <= markReach;
    case Tool::step:
        return length(p - mark.points.front()) <= StepMarker::diameter(mark.width) / 2 + markReach
               || (StepMarker::hasPointer(mark)
                   && segmentDistance(p, mark.points.front(), mark.points.back()) <= mark.width / 2 + markReach);
    }
    return false;
}

std::optional<std::size_t> markAt(const std::vector<Annotation>& marks, QPointF p) {
    const std::vector<const Annotation*> order = drawOrder(marks);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (hits(**it, p)) return std::size_t(*it - marks.data());
    return std::nullopt;
}

QRectF outlineRect(const Annotation& mark) {
    if (mark.tool == Tool::text)
        return QRectF(mark.points.front(), textSize(mark.text, annotationFont(mark.fontSize))).adjusted(-3, -3, 3, 3);
    return paintedArea(mark).adjusted(-1, -1, 1, 1);
}

}  // namespace MarkHitTest
