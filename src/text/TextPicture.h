#pragma once

#include <QImage>

// The picture as the recogniser reads text best: grey, the text dark on a light ground, and large
// enough. Tesseract's models were trained on print scanned at about 300 dots per inch, where body
// text stands some 30 pixels high; a display at scale 1 draws it at 11 to 16, which loses strokes.
namespace TextPicture {

// How much a picture of the given pixels per point is enlarged: twice below scale 1.5, not at all
// from there on (scale 2 already draws text twice as large).
int enlargement(double scale);

// Grey (8 bits), inverted when the ground is dark (the mean brightness below the middle), then
// enlarged smoothly by enlargement(scale). Null for a null picture.
QImage prepare(const QImage& picture, double scale);

}  // namespace TextPicture
