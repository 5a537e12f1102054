#include "ui/Theme.h"

#include <cmath>

namespace {

QColor rgb(double r, double g, double b, double a = 1.0) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}
QColor grey(double white, double a) { return rgb(white, white, white, a); }

}  // namespace

namespace Theme {

// Function-local statics: built once on first use, thread-safely, and never changed.
const QColor& scrim() {
    static const QColor c = grey(0.0, 0.45);
    return c;
}
const QColor& barBackground() {
    static const QColor c = rgb(0.09, 0.10, 0.13, 0.95);
    return c;
}
const QColor& barTop() {
    static const QColor c = rgb(0.17, 0.18, 0.23, 0.95);
    return c;
}
const QColor& barBorder() {
    static const QColor c = grey(1.0, 0.14);
    return c;
}
const QColor& icon() {
    static const QColor c = grey(0.9, 1.0);
    return c;
}
const QColor& iconHover() {
    static const QColor c = grey(1.0, 1.0);
    return c;
}
const QColor& hoverFill() {
    static const QColor c = grey(1.0, 0.10);
    return c;
}
const QColor& pressFill() {
    static const QColor c = grey(1.0, 0.18);
    return c;
}
const QColor& activeFill() {
    static const QColor c = grey(1.0, 0.17);
    return c;
}
const QColor& activePressedFill() {
    static const QColor c = grey(1.0, 0.26);
    return c;
}
const QColor& selectionBorder() {
    static const QColor c = grey(1.0, 1.0);
    return c;
}
const QColor& badgeBackground() {
    static const QColor c = grey(0.0, 0.72);
    return c;
}

const QList<QColor>& primaryGradient() {
    static const QList<QColor> list{rgb(0.31, 0.49, 1.0), rgb(0.48, 0.32, 0.94), rgb(0.75, 0.29, 0.85)};
    return list;
}

const QColor& accent() { return primaryGradient().front(); }

const QList<QColor>& drawColors() {
    static const QList<QColor> list{
        rgb(1.0, 0.23, 0.19),  rgb(1.0, 0.58, 0.0),  rgb(1.0, 0.84, 0.04), rgb(0.2, 0.78, 0.35),  rgb(0.04, 0.52, 1.0),
        rgb(0.69, 0.32, 0.87), rgb(1.0, 0.18, 0.57), grey(1.0, 1.0),       rgb(0.56, 0.56, 0.58), grey(0.0, 1.0),
    };
    return list;
}

}  // namespace Theme

QString hex(const QColor& color) {
    QColor srgb = color.toRgb();
    if (!srgb.isValid()) srgb = color;
    auto byte = [](float component) { return long(std::lround(double(component) * 255.0)); };
    return QString::asprintf("#%02lX%02lX%02lX", byte(srgb.redF()), byte(srgb.greenF()), byte(srgb.blueF()));
}
