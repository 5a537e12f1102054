#pragma once

#include "editor/ScreenShot.h"

#include <QImage>
#include <QRect>

#include <vector>

// Pictures of the desktop without the editor: the whole desktop, one display, or a rectangle of one.
namespace DesktopPicture {

// Where each display's top-left corner is kept. On X11 Qt keeps a screen's position in device
// pixels and scales only its size; on Wayland positions are in points like the sizes.
enum class Origins { devicePixels, points };

// Every display in its place at full pixel resolution, in one picture that covers them all; the
// uncovered parts of the bounding rectangle (displays of different sizes) are black. With mixed
// scales the picture uses the largest one and enlarges the other displays to it.
QImage wholeDesktop(const std::vector<ScreenShot>& shots, Origins origins);

// The rectangle of a display's capture in its own pixels, cut to the picture; null when nothing of
// it lies on the display.
QImage region(const ScreenShot& shot, const QRect& pixels);

}  // namespace DesktopPicture
