#pragma once

#include <QImage>

// The pixels of a Wayland output as the user sees them, from its buffer as the compositor keeps it.
namespace OutputTransform {

// `transform` is the output's wl_output transform (0 normal, 1..3 turned by 90, 180 and 270 degrees
// counter-clockwise, 4..7 the same after a flip around the vertical axis), which the compositor
// applied to the picture to fill the buffer; this undoes it. `yInverted` is screencopy's flag for a
// buffer stored bottom row first. Quarter turns and flips move pixels exactly, nothing is filtered.
QImage upright(const QImage& buffer, int transform, bool yInverted);

}  // namespace OutputTransform
