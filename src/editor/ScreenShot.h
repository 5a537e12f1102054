#pragma once

#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSizeF>

#include <vector>

// The frozen picture of one display. image is in device pixels with its origin at the top-left;
// pointSize is the display's size in device-independent pixels (Qt's geometry), and scale the
// pixels per point, so that image.size() == floor(scale * pointSize) for a real capture.
struct ScreenShot {
    QPointer<QScreen> screen;  // null for shots built from image files (developer modes, tests)
    QImage image;              // Format_ARGB32_Premultiplied or Format_RGB32: painting and export use it as is
    double scale = 1.0;
    QSizeF pointSize;
    QRect geometry;  // the screen's geometry in Qt's global coordinates; places the overlay
    // The other programs' windows on this display as they were when it was grabbed, topmost first:
    // each one's outer frame in view coordinates (see ViewCoordinates.h), cut to the display. Empty
    // where the host cannot tell where windows are (Wayland).
    std::vector<QRectF> windows = {};
};
