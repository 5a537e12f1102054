// The developer modes' scenes: a demonstration edit, the eyedropper, and the self-test's edit, each
// rendered as the user would see it. They drive the view through its public operations only.
#include "editor/DemoScenes.h"

#include "editor/OverlayView.h"
#include "editor/ViewCoordinates.h"

#include "editor/Export.h"
#include "shapes/ShapeRecognizer.h"
#include "ui/Theme.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

// Tools by their names in the code, for GLIMMERLY_DEMO_MUESTRA.
constexpr std::array<std::pair<const char*, Tool>, 8> toolNames{{
    {"pencil", Tool::pencil},
    {"line", Tool::line},
    {"arrow", Tool::arrow},
    {"rectangle", Tool::rectangle},
    {"ellipse", Tool::ellipse},
    {"marker", Tool::marker},
    {"text", Tool::text},
    {"pixelate", Tool::pixelate},
}};

const QColor& drawColor(int i) { return Theme::drawColors().at(i % Theme::drawColors().size()); }

// A rectangle at fractions of another: its origin at (fx, fy) of r's size from r's origin, its size
// (fw, fh) of r's.
QRectF part(const QRectF& r, double fx, double fy, double fw, double fh) {
    return {r.x() + fx * r.width(), r.y() + fy * r.height(), fw * r.width(), fh * r.height()};
}

// The same rectangle on whole points, so that the exported image has exactly its size in pixels.
QRectF whole(const QRectF& r) {
    return {std::round(r.x()), std::round(r.y()), std::round(r.width()), std::round(r.height())};
}

Annotation twoPoint(Tool tool, int color, double width, QPointF a, QPointF b) {
    Annotation mark(tool, drawColor(color), width, a);
    mark.points.back() = b;
    return mark;
}

Annotation text(const QString& words, int color, QPointF at, double size) {
    Annotation mark(Tool::text, drawColor(color), 3, at);
    mark.text = words;
    mark.fontSize = size;
    return mark;
}

// A pencil stroke through the points, snapped the way the editor snaps a stroke held still when the
// recognizer finds a shape in it: the shape in points, the hand in original. The shape's name, when
// there is one, goes to `name`.
Annotation snappedStroke(const std::vector<QPointF>& hand, int color, std::string* name = nullptr) {
    Annotation mark(Tool::pencil, drawColor(color), 4, hand.front());
    mark.points = hand;
    ShapeRecognizer::Points points;
    for (const QPointF& p : hand) points.push_back({p.x(), p.y()});
    if (const std::optional<ShapeRecognizer::Result> shape = ShapeRecognizer::recognize(points, true)) {
        mark.original = hand;
        mark.points.clear();
        for (const ShapeRecognizer::Point& p : shape->points) mark.points.emplace_back(p.x, p.y);
        if (name) *name = shape->name;
    }
    return mark;
}

// A hand-drawn ellipse about the rectangle's centre, one point every 6 degrees and a little wobble,
// snapped.
Annotation snappedEllipse(const QRectF& r, int color) {
    std::vector<QPointF> hand;
    for (int i = 0; i <= 62; ++i) {
        const double t = i * 2 * std::numbers::pi / 60;
        const double wobble = 1 + 0.03 * std::sin(5 * t);
        hand.emplace_back(r.center().x() + r.width() / 2 * wobble * std::cos(t),
                          r.center().y() + r.height() / 2 * wobble * std::sin(t));
    }
    return snappedStroke(hand, color);
}

// The halo test's strokes: snapped, each snap printed as "figura NAME".
Annotation showcaseStroke(const std::vector<QPointF>& hand, int color) {
    std::string name;
    Annotation mark = snappedStroke(hand, color, &name);
    if (!name.empty()) {
        std::printf("figura %s\n", name.c_str());
        std::fflush(stdout);
    }
    return mark;
}

// A small, fixed wobble for hand-drawn strokes: the same picture every run.
QPointF wobbled(QPointF p, int i) { return p + QPointF(1.6 * std::sin(i * 1.7), 1.3 * std::cos(i * 2.3)); }

}  // namespace

namespace DemoScenes {

void showcase(OverlayView& view) {
    const QRectF all(QPointF(0, 0), QSizeF(view.size()));
    const QRectF s = whole(part(all, 0.2, 0.16, 0.56, 0.62));
    view.dropSelection();
    view.setSelection(s);
    // A wave across the top.
    std::vector<QPointF> wave;
    for (int i = 0; i <= 48; ++i)
        wave.push_back(wobbled({s.x() + 0.08 * s.width() + i * 0.5 * s.width() / 48,
                                s.y() + 0.8 * s.height() + 14 * std::sin(i * std::numbers::pi / 12)},
                               i));
    view.addAnnotation(showcaseStroke(wave, 3));
    // A closed box of about 190 × 120 points.
    const QRectF box(s.x() + 0.1 * s.width(), s.y() + 0.12 * s.height(), 190, 120);
    std::vector<QPointF> around;
    const std::array<QPointF, 5> corners{box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(),
                                         box.topLeft()};
    for (size_t c = 0; c + 1 < corners.size(); ++c)
        for (int i = 0; i < 16; ++i) {
            const double f = i / 16.0;
            around.push_back(wobbled(corners[c] * (1 - f) + corners[c + 1] * f, int(c * 16) + i));
        }
    around.push_back(around.front());
    view.addAnnotation(showcaseStroke(around, 0));
    // An arrow-like zigzag towards the right.
    std::vector<QPointF> zigzag;
    const QPointF from(s.x() + 0.55 * s.width(), s.y() + 0.2 * s.height());
    for (int i = 0; i <= 30; ++i)
        zigzag.push_back(wobbled(from + QPointF(i * 6.0, (i % 10 < 5 ? i % 5 : 5 - i % 5) * 9.0), i));
    view.addAnnotation(showcaseStroke(zigzag, 1));
    view.chooseTool(Tool::pencil);
    view.placeBars();
    view.pulseHalo(false);
    view.update();
}

QImage renderView(OverlayView& view) {
    const double scale = view.capture().scale;
    QImage image((QSizeF(view.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    view.render(&image);
    return image;
}

DemoShots demoShots(OverlayView& view) {
    DemoShots shots;
    view.placeBars();
    shots.start = renderView(view);

    const QRectF all(QPointF(0, 0), QSizeF(view.size()));
    const QRectF s = whole(part(all, 0.18, 0.2, 0.5, 0.55));
    view.dropSelection();
    view.setSelection(s);
    const QRectF blurred = part(s, 0.62, 0.32, 0.33, 0.2);
    view.addAnnotation(twoPoint(Tool::pixelate, 0, 3, blurred.topLeft(), blurred.bottomRight()));
    const QRectF box = part(s, 0.06, 0.52, 0.4, 0.36);
    view.addAnnotation(twoPoint(Tool::rectangle, 0, 4, box.topLeft(), box.bottomRight()));
    view.addAnnotation(
        twoPoint(Tool::arrow, 1, 5, part(s, 0.58, 0.12, 0, 0).topLeft(), part(s, 0.46, 0.44, 0, 0).topLeft()));
    view.addAnnotation(
        twoPoint(Tool::marker, 2, 5, part(s, 0.08, 0.36, 0, 0).topLeft(), part(s, 0.5, 0.36, 0, 0).topLeft()));
    view.addAnnotation(snappedEllipse(part(s, 0.1, 0.06, 0.3, 0.22), 4));
    view.addAnnotation(text(QStringLiteral("Glimmerly"), 5, part(s, 0.55, 0.8, 0, 0).topLeft(), 24));
    Tool tool = Tool::arrow;
    const QString sample = qEnvironmentVariable("GLIMMERLY_DEMO_MUESTRA");
    if (!sample.isEmpty()) {
        const QStringList fields = sample.split(u':');
        for (const auto& [name, named] : toolNames)
            if (fields.value(0) == QLatin1StringView(name)) tool = named;
        bool ok = false;
        const double width = fields.value(1).toDouble(&ok);
        if (ok && width > 0) view.setLineWidth(width);
    }
    view.chooseTool(tool);
    view.placeBars();
    shots.editing = renderView(view);
    shots.result = Export::renderSelection(view.capture(), s, view.drawOrder());
    return shots;
}

DropperShot dropperShot(OverlayView& view, double fx, double fy) {
    const ScreenShot& shot = view.capture();
    const QPointF at(fx * view.width(), fy * view.height());
    view.startPicking(at);
    // The picture shows where the eyedropper is started from: the colour palette, open.
    if (!view.openPalette()) view.showPalette();
    DropperShot taken;
    taken.image = renderView(view);
    // The frozen capture's pixel under the point (origin at the top-left, y down).
    const QPoint pixel(int(std::floor(at.x() * shot.scale)), int(std::floor((view.height() - at.y()) * shot.scale)));
    taken.hex = shot.image.valid(pixel) ? hex(shot.image.pixelColor(pixel)) : QStringLiteral("?");
    view.closePalette();
    view.leavePicking();
    return taken;
}

SelfTestShots selfTest(OverlayView& view) {
    const QRectF s = whole(part(QRectF(QPointF(0, 0), QSizeF(view.size())), 0.25, 0.3, 0.45, 0.4));
    view.dropSelection();
    view.setSelection(s);
    // Every mark keeps clear of the selection's outer fifth, so that the exported image shows the
    // capture untouched there.
    const QRectF inner = part(s, 0.2, 0.2, 0.6, 0.6);
    view.addAnnotation(twoPoint(Tool::rectangle, 0, 4, part(inner, 0, 0.55, 0.45, 0.45).topLeft(),
                                part(inner, 0, 0.55, 0.45, 0.45).bottomRight()));
    view.addAnnotation(twoPoint(Tool::ellipse, 3, 3, part(inner, 0.55, 0.55, 0.45, 0.45).topLeft(),
                                part(inner, 0.55, 0.55, 0.45, 0.45).bottomRight()));
    view.addAnnotation(
        twoPoint(Tool::arrow, 1, 7, part(inner, 0.9, 0.05, 0, 0).topLeft(), part(inner, 0.55, 0.4, 0, 0).topLeft()));
    view.addAnnotation(
        twoPoint(Tool::marker, 2, 4, part(inner, 0.05, 0.3, 0, 0).topLeft(), part(inner, 0.45, 0.3, 0, 0).topLeft()));
    view.addAnnotation(text(QStringLiteral("Glimmerly funciona"), 5, part(inner, 0.02, 0.05, 0, 0).topLeft(),
                            std::min(18.0, inner.height() * 0.15)));
    view.chooseTool(Tool::arrow);
    // The thickness preview shows, as the wheel shows it, at the selection's centre.
    view.showLineWidth(7, ViewCoordinates::fromWidget(s.center(), view.height()));
    view.placeBars();
    SelfTestShots shots;
    shots.editor = renderView(view);
    shots.result = Export::renderSelection(view.capture(), s, view.drawOrder());
    return shots;
}

}  // namespace DemoScenes
