#include "editor/AnnotationPainter.h"

#include "editor/Blur.h"
#include "editor/StepMarker.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// Half the angle of the arrow head either side of the shaft, in radians (about 24 degrees).
constexpr double arrowHalfAngle = 0.42;
// The shaft stops this far into the head so that its round cap never shows at the tip.
constexpr double shaftInset = 0.8;
// Arrows whose ends are this close or closer paint nothing.
constexpr double shortestArrow = 2.0;
// The text outline is this fraction of the font size thick.
constexpr double outlineFraction = 0.03;
// HSB brightness below which a text colour counts as dark.
constexpr double darkBrightness = 0.35;
// A pixelated area narrower or lower than this paints nothing.
constexpr double smallestPixelation = 2.0;
// Room for antialiasing around everything that is painted.
constexpr double antialiasMargin = 1.0;
// The pixel size at which text outlines are taken, then scaled to the mark's size. At the mark's
// own size Qt rounds the outlines to 1/64 pixel by one of two routes, and which one depends on the
// size the font's face was last drawn at (by the open text field at this very size, by labels at
// others), so the same text came out a little differently from one paint to the next. At this
// size the outlines of fonts of 2048 units per em are whole and the routes agree, and those of
// other fonts differ by no more than 1/64 of this size's pixel, below what antialiasing shows. No
// text is drawn at this size, so no drawing changes its face's state.
constexpr int outlinePixelSize = 2048;

bool intersectsDirty(const QRectF& area, const PaintContext& context) {
    return context.dirty.isNull() || area.intersects(context.dirty);
}

QRectF pointsBounds(const std::vector<QPointF>& points) {
    QPolygonF polygon(QList<QPointF>(points.begin(), points.end()));
    return polygon.boundingRect();
}

// The polyline as one path, keeping only the runs of segments that can touch dirty. Stroked once,
// the path still paints what the whole polyline paints inside dirty: round caps at the ends of a
// run cover exactly what the round joins there would, and the runs of one path never add up
// their translucency.
QPainterPath polylinePath(const std::vector<QPointF>& points, double reach, const PaintContext& context) {
    QPainterPath path;
    bool open = false;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QRectF segment = QRectF(points[i], points[i + 1]).normalized().adjusted(-reach, -reach, reach, reach);
        if (!intersectsDirty(segment, context)) {
            open = false;
            continue;
        }
        if (!open) path.moveTo(points[i]);
        path.lineTo(points[i + 1]);
        open = true;
    }
    return path;
}

void strokePolyline(QPainter& p, const Annotation& a, const QColor& color, double lineWidth,
                    const PaintContext& context) {
    if (a.points.size() < 2) return;
    const QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const bool dot = std::all_of(a.points.begin(), a.points.end(), [&](QPointF q) { return q == a.points.front(); });
    if (dot) {
        // A click without movement: the round cap of a zero-length stroke, a disc of the line width.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(a.points.front(), lineWidth / 2, lineWidth / 2);
        return;
    }
    p.strokePath(polylinePath(a.points, lineWidth / 2 + antialiasMargin, context), pen);
}

void paintLine(QPainter& p, const Annotation& a) {
    if (a.points.front() == a.points.back()) {
        // A click: Qt draws nothing for a zero-length line, round caps or not, so the dot the
        // caps would make is painted as the pencil paints its own.
        p.setPen(Qt::NoPen);
        p.setBrush(a.color);
        p.drawEllipse(a.points.front(), a.width / 2, a.width / 2);
        return;
    }
    p.setPen(QPen(a.color, a.width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    p.drawLine(a.points.front(), a.points.back());
}

void paintRectangle(QPainter& p, const Annotation& a) {
    p.setPen(QPen(a.color, a.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(a.rectFromPoints());
}

void paintEllipse(QPainter& p, const Annotation& a) {
    p.setPen(QPen(a.color, a.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(a.rectFromPoints());
}

void paintArrow(QPainter& p, const Annotation& a) {
    const QPointF s = a.points.front();
    const QPointF e = a.points.back();
    const QPointF d = e - s;
    if (std::hypot(d.x(), d.y()) <= shortestArrow) return;
    const double head = arrowHeadLength(a.width);
    const double angle = std::atan2(d.y(), d.x());
    auto back = [&](double length, double turn) {
        return e - length * QPointF(std::cos(angle + turn), std::sin(angle + turn));
    };
    QPainterPath shaft(s);
    shaft.lineTo(back(head * shaftInset, 0));
    p.strokePath(shaft, QPen(a.color, a.width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    QPainterPath tip(e);
    tip.lineTo(back(head, -arrowHalfAngle));
    tip.lineTo(back(head, arrowHalfAngle));
    tip.closeSubpath();
    p.fillPath(tip, a.color);
}

void paintText(QPainter& p, const Annotation& a) {
    if (a.text.isEmpty()) return;
    const QFont font = annotationFont(a.fontSize);
    const QFontMetricsF metrics(font);
    QPainterPath outlines;
    outlines.addText(QPointF(0, 0), annotationFont(outlinePixelSize), a.text);
    const double down = double(font.pixelSize()) / outlinePixelSize;
    const QPainterPath glyphs = QTransform(down, 0, 0, down, 0, -metrics.descent()).map(outlines);
    p.translate(a.points.front());
    p.scale(1, -1);
    p.fillPath(glyphs, a.color);
    p.strokePath(glyphs, QPen(textOutlineColor(a.color), a.fontSize * outlineFraction, Qt::SolidLine, Qt::FlatCap,
                              Qt::MiterJoin));
}

void paintPixelated(QPainter& p, const Annotation& a, const PaintContext& context) {
    const QRectF r = a.rectFromPoints();
    if (r.width() < smallestPixelation || r.height() < smallestPixelation || context.capture.isNull()) return;
    const QRect source = pixelationSource(r, context.scale, context.viewHeight, context.capture.size());
    if (source.isEmpty()) return;
    const QSize reduced = pixelatedSize(source.size(), pixelBlockSize(context.scale));

    // Only the blocks that show inside dirty are averaged and drawn. Reduced pixel (i, j) covers
    // [i, i + 1] × [j, j + 1] in block units measured from r's top-left corner, rows downwards.
    const double blockWidth = r.width() / reduced.width();
    const double blockHeight = r.height() / reduced.height();
    QRect part(QPoint(0, 0), reduced);
    if (!context.dirty.isNull()) {
        const QRectF d = context.dirty & r;
        if (d.isEmpty()) return;
        const int left = int(std::floor((d.left() - r.left()) / blockWidth));
        const int right = int(std::ceil((d.right() - r.left()) / blockWidth));
        const int top = int(std::floor((r.bottom() - d.bottom()) / blockHeight));
        const int bottom = int(std::ceil((r.bottom() - d.top()) / blockHeight));
        part = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), reduced);
        if (part.isEmpty()) return;
    }
    const QImage blocks = pixelated(context.capture, source, pixelBlockSize(context.scale), part);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.translate(r.left(), r.bottom());  // QRectF's bottom() is the top edge in view coordinates
    p.scale(1, -1);
    const QRectF target(part.x() * blockWidth, part.y() * blockHeight, part.width() * blockWidth,
                        part.height() * blockHeight);
    p.drawImage(target, blocks, QRectF(part));
}

}  // namespace

double arrowHeadLength(double width) { return std::max(width * 4.5, 10.0); }
double markerWidth(double width) { return std::min(width * 5, 120.0); }

QColor textOutlineColor(const QColor& color) {
    const QColor srgb = color.isValid() ? color.toRgb() : QColor();
    const bool dark = srgb.isValid() && srgb.valueF() < darkBrightness;
    return dark ? QColor::fromRgbF(1, 1, 1, 0.85f) : QColor::fromRgbF(0, 0, 0, 0.75f);
}

QFont uiFont(double size, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    // Unhinted outlines keep text the same width at every scale, on screen and in the export.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The last answer is kept: the same badge is measured again for every piece of every repaint near
// it (each frame of the halo turning beside the size badge), and laying the text out costs more
// than painting the badge.
QSizeF textSize(const QString& text, const QFont& font) {
    struct Measured {
        QString text;
        QFont font;
        QSizeF size;
    };
    thread_local std::optional<Measured> last;
    if (last && last->text == text && last->font == font) return last->size;
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    last = Measured{text, font, size};
    return size;
}

void drawUprightText(QPainter& p, QPointF lowerLeft, const QString& text, const QFont& font, const QColor& color) {
    const QFontMetricsF metrics(font);
    p.save();
    p.translate(lowerLeft);
    p.scale(1, -1);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(0, -metrics.descent()), text);
    p.restore();
}

QRect pixelationSource(const QRectF& area, double scale, double viewHeight, QSize captureSize) {
    // Expanded outwards to whole pixels; the tolerance keeps 100.4 × 2 from growing to 201 by a
    // rounding error in the last bit.
    constexpr double tolerance = 1e-9;
    const int left = int(std::floor(area.left() * scale + tolerance));
    const int top = int(std::floor((viewHeight - area.bottom()) * scale + tolerance));
    const int right = int(std::ceil(area.right() * scale - tolerance));
    const int bottom = int(std::ceil((viewHeight - area.top()) * scale - tolerance));
    return QRect(left, top, right - left, bottom - top) & QRect(QPoint(0, 0), captureSize);
}

int pixelBlockSize(double scale) { return std::max(int(10 * scale), 6); }

QSize pixelatedSize(QSize source, int block) {
    return {std::max(source.width() / block, 1), std::max(source.height() / block, 1)};
}

QImage pixelated(const QImage& capture, const QRect& source, int block, const QRect& reducedPart) {
    const QSize reduced = pixelatedSize(source.size(), block);
    const QRect part = reducedPart.isNull() ? QRect(QPoint(0, 0), reduced) : reducedPart & QRect(QPoint(0, 0), reduced);
    // An opaque capture gives opaque blocks, which Qt scales onto the screen without blending.
    const bool opaque = capture.format() == QImage::Format_RGB32;
    QImage out(reduced, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    out.fill(0);
    if (part.isEmpty()) return out;

    QImage pixels = capture;
    QPoint origin = source.topLeft();
    if (capture.format() != QImage::Format_RGB32 && capture.format() != QImage::Format_ARGB32_Premultiplied) {
        pixels = capture.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        origin = QPoint(0, 0);
    }
    // Integer block edges: block i spans source columns [i·W/w′, (i+1)·W/w′), rows likewise.
    auto edge = [](int i, int length, int count) { return int(std::int64_t(i) * length / count); };
    const int columns = part.width();
    std::vector<int> columnEdges(static_cast<std::size_t>(columns) + 1);
    for (int c = 0; c <= columns; ++c)
        columnEdges[std::size_t(c)] = edge(part.left() + c, source.width(), reduced.width());
    std::vector<std::array<std::uint64_t, 4>> sums(static_cast<std::size_t>(columns));
    for (int j = part.top(); j <= part.bottom(); ++j) {
        std::fill(sums.begin(), sums.end(), std::array<std::uint64_t, 4>{});
        const int rowBegin = edge(j, source.height(), reduced.height());
        const int rowEnd = edge(j + 1, source.height(), reduced.height());
        for (int y = rowBegin; y < rowEnd; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(origin.y() + y)) + origin.x();
            for (int c = 0; c < columns; ++c) {
                // One row of one block fits 32 bits per channel: at most 2^24 pixels of 255.
                std::uint32_t a = 0, r = 0, g = 0, b = 0;
                const int end = columnEdges[std::size_t(c) + 1];
                for (int x = columnEdges[std::size_t(c)]; x < end; ++x) {
                    const QRgb px = line[x];
                    a += px >> 24;
                    r += (px >> 16) & 0xffu;
                    g += (px >> 8) & 0xffu;
                    b += px & 0xffu;
                }
                auto& sum = sums[std::size_t(c)];
                sum[0] += a, sum[1] += r, sum[2] += g, sum[3] += b;
            }
        }
        auto* outLine = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int c = 0; c < columns; ++c) {
            const std::uint64_t count = std::uint64_t(rowEnd - rowBegin)
                                        * std::uint64_t(columnEdges[std::size_t(c) + 1] - columnEdges[std::size_t(c)]);
            const auto& sum = sums[std::size_t(c)];
            auto mean = [&](int k) { return int((sum[std::size_t(k)] + count / 2) / count); };
            // An RGB32 capture keeps 0xff in its unused alpha byte, so the mean stays opaque.
            outLine[part.left() + c] = qRgba(mean(1), mean(2), mean(3), mean(0));
        }
    }
    return out;
}

QRectF paintedArea(const Annotation& a) {
    const QRectF box = pointsBounds(a.points);
    auto grown = [](const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); };
    switch (a.tool) {
    case Tool::marker:
        return grown(box, markerWidth(a.width) / 2 + antialiasMargin);
    case Tool::arrow:
        return grown(box, arrowHeadLength(a.width) + a.width + antialiasMargin);
    case Tool::text: {
        const QFont font = annotationFont(a.fontSize);
        const QSizeF size = textSize(a.text, font);
        // The glyph outlines can reach a little beyond the advance and the line box.
        const double slack = a.fontSize * 0.25 + antialiasMargin;
        return grown(QRectF(a.points.front(), size), slack);
    }
    case Tool::pixelate:
    case Tool::blur:
        return grown(a.rectFromPoints(), antialiasMargin);
    case Tool::step:
        return StepMarker::area(a);
    case Tool::pencil:
    case Tool::line:
    case Tool::rectangle:
    case Tool::ellipse:
        break;
    }
    // Mitre joins of a rectangle reach width / √2 beyond its corner; a full width is enough for all.
    return grown(box, a.width + antialiasMargin);
}

QRectF tailArea(const Annotation& a) {
    if (!isFreehand(a.tool) || a.points.size() < 2) return paintedArea(a);
    const QPointF last = a.points.back();
    const QPointF before = a.points[a.points.size() - 2];
    const double reach = (a.tool == Tool::marker ? markerWidth(a.width) : a.width) / 2 + antialiasMargin;
    return QRectF(before, last).normalized().adjusted(-reach, -reach, reach, reach);
}

void paintAnnotation(QPainter& p, const Annotation& a, const PaintContext& context) {
    if (a.points.empty() || !intersectsDirty(paintedArea(a), context)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (a.tool) {
    case Tool::pencil:
        strokePolyline(p, a, a.color, a.width, context);
        break;
    case Tool::marker: {
        QColor translucent = a.color;
        translucent.setAlphaF(float(markerAlpha));
        strokePolyline(p, a, translucent, markerWidth(a.width), context);
        break;
    }
    case Tool::line:
        paintLine(p, a);
        break;
    case Tool::arrow:
        paintArrow(p, a);
        break;
    case Tool::rectangle:
        paintRectangle(p, a);
        break;
    case Tool::ellipse:
        paintEllipse(p, a);
        break;
    case Tool::text:
        paintText(p, a);
        break;
    case Tool::pixelate:
        paintPixelated(p, a, context);
        break;
    case Tool::step:
        StepMarker::paint(p, a);
        break;
    case Tool::blur:
        Blur::paint(p, a, context);
        break;
    }
    p.restore();
}

void paintAnnotations(QPainter& p, const std::vector<Annotation>& annotations, const PaintContext& context) {
    for (const Annotation* a : drawOrder(annotations)) paintAnnotation(p, *a, context);
}
