#pragma once

#include "editor/ScreenShot.h"
#include "encoding/RowSource.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

// Pictures of the desktop without the editor: the whole desktop, one display, or a rectangle of one.
namespace DesktopPicture {

// Where each display's top-left corner is kept. On X11 Qt keeps a screen's position in device
// pixels and scales only its size, and so does Mutter's physical layout, each monitor in its own
// pixels at its own scale; elsewhere on Wayland positions are in points like the sizes.
enum class Origins { devicePixels, points };

// Every display in its place at full pixel resolution, in one picture that covers them all; the
// uncovered parts of the bounding rectangle (displays of different sizes) are black. With mixed
// scales and positions in points the picture uses the largest one and enlarges the other displays
// to it.
QImage wholeDesktop(const std::vector<ScreenShot>& shots, Origins origins);

// The same picture before its displays are joined: each display's pixels as Format_RGB32 (its own
// capture where that is already so, without a copy) at its place, black elsewhere; displays that
// overlap make one piece, the later on top. Joining several displays costs a new image of the
// whole desktop, more than encoding it; a file is encoded from the pieces instead.
struct Layout {
    QSize size;
    QSize dotsPerMeter;                    // the density the joined picture carries
    std::vector<RowSource::Patch> pieces;  // none overlaps another
};
Layout layout(const std::vector<ScreenShot>& shots, Origins origins);
// The one picture of a layout, as wholeDesktop gives it.
QImage join(const Layout& layout);

// The rectangle of a display's capture in its own pixels, cut to the picture; null when nothing of
// it lies on the display.
QImage region(const ScreenShot& shot, const QRect& pixels);

}  // namespace DesktopPicture
