// Hold-to-snap: a free-hand stroke held still for a moment becomes the perfect shape it resembles,
// with a short cross-fade; the tip that tells about it; the log of strokes that stayed as drawn.
#include "editor/OverlayView.h"

#include "editor/AnnotationPainter.h"
#include "editor/Polyline.h"
#include "editor/ShapeTip.h"
#include "editor/StrokesLog.h"
#include "log/Log.h"
#include "platform/ReduceMotion.h"
#include "settings/Prefs.h"
#include "shapes/ShapeRecognizer.h"

#include <QPainter>

#include <algorithm>

namespace {

// The pointer must rest this long (within the stroke's travel of 3 points) for the stroke to snap.
constexpr int holdMilliseconds = 550;
// The cross-fade: its length and its frame interval (60 frames a second).
constexpr double snapSeconds = 0.28;
constexpr int frameMilliseconds = 16;
// The hand-drawn stroke fades out from this opacity; the shape fades in from its own and shrinks
// from 104 % to its true size.
constexpr double strokeOpacity = 0.55;
constexpr double shapeOpacity = 0.35;
constexpr double shapeGrowth = 0.04;
// How far (points) the fading stroke may stray from the drawn one: half a pixel at most, on a stroke
// that is already translucent and fading.
constexpr double fadeTolerance = 0.5;

double secondsSince(EditorState::Clock::time_point start) {
    return std::chrono::duration<double>(EditorState::Clock::now() - start).count();
}

}  // namespace

void OverlayView::prepareSnapTimers() {
    holdTimer.setSingleShot(true);
    holdTimer.setTimerType(Qt::PreciseTimer);
    holdTimer.setInterval(holdMilliseconds);
    connect(&holdTimer, &QTimer::timeout, this, &OverlayView::holdElapsed);
    snapTimer.setTimerType(Qt::PreciseTimer);
    snapTimer.setInterval(frameMilliseconds);
    connect(&snapTimer, &QTimer::timeout, this, &OverlayView::snapFrame);
}

void OverlayView::armHold(QPointF at) {
    if (!reduceMotion) reduceMotion = ReduceMotion::current();
    model.holdAnchor = at;
    holdTimer.start();
}

void OverlayView::holdElapsed() {
    if (!std::holds_alternative<Drag::Drawing>(model.drag) || !model.current || !isFreehand(model.current->tool)
        || model.snapped)
        return;
    Annotation& stroke = *model.current;
    ShapeRecognizer::Points points;
    points.reserve(stroke.points.size());
    for (const QPointF& p : stroke.points) points.push_back({p.x(), p.y()});
    const std::optional<ShapeRecognizer::Result> result = ShapeRecognizer::recognize(points, true);
    if (!result) {
        // The stroke stays as drawn; drawn on and held again, the longer stroke is tried afresh.
        StrokesLog::save(stroke.points);
        return;
    }
    std::vector<QPointF> shape;
    shape.reserve(result->points.size());
    for (const ShapeRecognizer::Point& p : result->points) shape.emplace_back(p.x, p.y);
    snap(stroke, shape, QString::fromStdString(result->name));
}

void OverlayView::snap(Annotation& stroke, const std::vector<QPointF>& shape, const QString& name) {
    const QRectF before = paintedArea(stroke);
    stroke.original = std::move(stroke.points);
    stroke.points = shape;
    model.snapped = true;
    Log::write(QStringLiteral("figura: ") + name);
    // Linux desktops offer no haptic feedback for a pointer; the cross-fade is the only sign.
    QRectF dirty = before | paintedArea(stroke);
    if (reduceMotion.value_or(false)) {
        model.snapGhost.reset();
        snapTimer.stop();
    } else {
        model.snapGhost = EditorState::SnapGhost{model.annotations.size(), Clock::now(),
                                                 Polyline::simplified(*stroke.original, fadeTolerance)};
        snapTimer.start();
        dirty |= snapArea(stroke);
    }
    if (model.selection) update(outerRegion(dirty & *model.selection));
}

void OverlayView::snapFrame() {
    const Annotation* target = snapTarget();
    if (!target) {
        model.snapGhost.reset();
        snapTimer.stop();
        return;
    }
    if (model.selection) update(outerRegion(snapArea(*target) & *model.selection));
    if (secondsSince(model.snapGhost->start) > snapSeconds) {
        model.snapGhost.reset();
        snapTimer.stop();
    }
}

const Annotation* OverlayView::snapTarget() const {
    if (!model.snapGhost) return nullptr;
    const std::size_t index = model.snapGhost->index;
    if (index < model.annotations.size()) return &model.annotations[index];
    if (index == model.annotations.size() && model.current) return &*model.current;
    return nullptr;
}

namespace {

// The middle of the bounding box of the points: the centre the shape settles about.
QPointF middle(const std::vector<QPointF>& points) {
    const auto [left, right] =
        std::minmax_element(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    const auto [bottom, top] =
        std::minmax_element(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    return {(left->x() + right->x()) / 2, (bottom->y() + top->y()) / 2};
}

Annotation withPoints(const Annotation& stroke, const std::vector<QPointF>& points) {
    Annotation copy(stroke.tool, stroke.color, stroke.width, points.front());
    copy.points = points;
    return copy;
}

// Paints the annotation, under an extra transform of view coordinates, at an opacity. Qt's raster
// engine strokes a translucent path (or one under a painter opacity) several times slower than an
// opaque one, which would make the cross-fade's first frame a visible pause at 4K; so the mark is
// stroked opaque into a layer of the pixels it covers, and the layer is blended at the opacity.
void paintFaded(QPainter& painter, const Annotation& a, const PaintContext& context, double opacity,
                const QTransform& extra = {}) {
    const QTransform toDevice = extra * painter.deviceTransform();
    QRectF area = toDevice.mapRect(paintedArea(a));
    if (painter.hasClipping()) area &= painter.deviceTransform().mapRect(painter.clipBoundingRect());
    const QRect pixels = area.toAlignedRect();
    if (pixels.isEmpty()) return;
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setTransform(toDevice * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        paintAnnotation(p, a, context);
    }
    painter.save();
    // The layer goes back onto the very device pixels it was drawn for: what lies under the world
    // transform (the pixel ratio, the offset of a widget rendered into an image) is undone too. The
    // painter's device does not tell that ratio: a view rendered into an image of ratio 2 paints
    // through a painter whose device is the view, of its screen's ratio.
    painter.setWorldTransform(QTransform());
    painter.setWorldTransform(painter.deviceTransform().inverted());
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(pixels.topLeft()), layer);
    painter.restore();
}

// A count that cannot be stored only means that the tip comes back more often than it should.
void countShapeTip(int count) {
    if (const std::optional<QString> failure = Prefs::setShapeTipCount(count))
        Log::write(QStringLiteral("pista de figuras: cuenta no guardada (") + *failure + u')');
}

}  // namespace

QRectF OverlayView::snapArea(const Annotation& target) const {
    QRectF shape = paintedArea(target);
    if (target.points.empty()) return shape;
    // The shape is drawn up to 4 % larger about its middle while it settles.
    const QPointF m = middle(target.points);
    const double k = 1 + shapeGrowth;
    shape |= QRectF(m + (shape.topLeft() - m) * k, m + (shape.bottomRight() - m) * k).normalized();
    if (target.original && !target.original->empty()) shape |= paintedArea(withPoints(target, *target.original));
    return shape;
}

void OverlayView::drawSnap(QPainter& painter, const Annotation& target, const PaintContext& context) const {
    const double p = model.snapGhost ? secondsSince(model.snapGhost->start) / snapSeconds : 1.0;
    if (!target.original || !model.snapGhost || model.snapGhost->fading.empty() || target.points.empty() || p >= 1)
        return paintAnnotation(painter, target, context);
    // An ease-out that starts fast.
    const double e = 1 - (1 - p) * (1 - p) * (1 - p);
    paintFaded(painter, withPoints(target, model.snapGhost->fading), context, (1 - e) * strokeOpacity);

    // The shape settles in: it shrinks to its true size about the middle of its points.
    const QPointF m = middle(target.points);
    const double k = 1 + shapeGrowth * (1 - e);
    const QTransform settle = QTransform::fromTranslate(-m.x(), -m.y()) * QTransform::fromScale(k, k)
                              * QTransform::fromTranslate(m.x(), m.y());
    paintFaded(painter, target, context, shapeOpacity + (1 - shapeOpacity) * e, settle);
}

void OverlayView::offerShapeHint(const Annotation& stroke, bool wasSnapped) {
    if (!countsShapeTips) return;
    if (wasSnapped) return countShapeTip(ShapeTip::afterSnap);
    if (stroke.points.size() < ShapeTip::minimumPoints) return;
    const int shown = Prefs::shapeTipCount();
    if (shown >= ShapeTip::timesShown) return;
    countShapeTip(shown + 1);
    const QPointF at = stroke.points.back();
    model.shapeHint = EditorState::ShapeHint{at, Clock::now() + std::chrono::milliseconds(ShapeTip::showMilliseconds)};
    const QRegion area = outerRegion(ShapeTip::area(at, bounds()).adjusted(-1, -1, 1, 1));
    update(area);
    repaintOnceExpired(model.shapeHint->until, area);
}
