#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// The product's own symbol set: one SVG per symbol, drawn on an 18 × 18 grid with its straight
// strokes on whole points (2 pt wide, or 1 pt on half points) so that they fall on whole pixels at
// scale 1 and 2. Symbols are named as the toolbar names them ("rectangle", "doc.on.doc").
namespace Icons {

inline constexpr double kSide = 18;  // points

// Every symbol of the set.
QStringList symbols();
bool exists(const QString& symbol);

// The symbol at side × side points and the given pixels per point, in one colour: drawn, then
// filled with the colour where it has ink, so the colour takes the symbol's shape and alpha. Null
// for an unknown symbol. Images are kept once made; the toolbar asks for a handful.
QImage tinted(const QString& symbol, const QColor& color, double scale, double side = kSide);

}  // namespace Icons
