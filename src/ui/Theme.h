#pragma once

#include <QColor>
#include <QList>

// The fixed colours of the editor's chrome and the ten annotation colours. Nothing here follows the
// system appearance; every overlay on every display shares these constants.
namespace Theme {

const QColor& scrim();
const QColor& barBackground();
const QColor& barTop();
const QColor& barBorder();
const QColor& icon();
const QColor& iconHover();
const QColor& hoverFill();
const QColor& pressFill();
const QColor& activeFill();
const QColor& activePressedFill();
const QList<QColor>& primaryGradient();
// The product's accent, the first colour of the primary gradient: the outline of a picked-up mark.
const QColor& accent();
const QColor& selectionBorder();
const QColor& badgeBackground();

// Red, orange, yellow, green, blue, purple, pink, white, grey, black: the palette's reading order.
// Red is the colour a new editor starts with.
const QList<QColor>& drawColors();

}  // namespace Theme

// "#" and six upper-case hexadecimal digits of the colour's sRGB red, green and blue, each
// component times 255 rounded half away from zero. Colours compare and are stored by this form.
QString hex(const QColor& color);
