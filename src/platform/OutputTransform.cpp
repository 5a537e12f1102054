#include "platform/OutputTransform.h"

#include <QTransform>

namespace OutputTransform {

QImage upright(const QImage& buffer, int transform, bool yInverted) {
    QImage image = yInverted ? buffer.mirrored(false, true) : buffer;
    const int quarterTurns = transform & 3;
    // The compositor turned the picture counter-clockwise; Qt's positive angles turn clockwise on
    // screen (y grows downwards), which undoes it.
    if (quarterTurns) image = image.transformed(QTransform().rotate(90.0 * quarterTurns));
    // The flip came first, so it is undone last.
    if (transform & 4) image = image.mirrored(true, false);
    return image;
}

}  // namespace OutputTransform
