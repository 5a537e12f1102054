#pragma once

#include "platform/ScreenGrabber.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

class QScreen;

// What a Wayland compositor says of its outputs, read on a connection of our own, and the screens
// Qt reports corrected by it.
//
// Mutter in its default, physical layout (without the scale-monitor-framebuffer feature) places its
// monitors in their own pixels and tells each output's xdg-output logical size as its mode, also at
// scale 2 (mutter issue 2631), where a logical size would be the mode halved. Qt 6.4 takes that
// size for the screen's geometry in device-independent pixels, so it believes a 1920×1080 monitor
// at scale 2 to be a screen of 1920×1080 points, 3840×2160 pixels, while the compositor gives a
// full-screen window 960×540 points. GTK, and Qt from 6.8, take such a size for the bogus one it is
// (a scale above 1 and a logical size equal to the mode) and use the mode divided by the scale.
namespace WaylandOutputs {

struct Output {
    QString name;       // xdg-output's name, which is Qt's name of the screen
    QPoint position;    // xdg-output's logical position
    QSize logicalSize;  // xdg-output's logical size
    QSize mode;         // the current mode, turned as the output's transform turns it
    int scale = 1;      // wl_output's scale
};

// Every output of the session's compositor; empty outside Wayland or when the compositor does not
// answer (then nothing is corrected).
std::vector<Output> read();

// The screen as the compositor really lays it out. Where its output tells the bogus size above, the
// geometry becomes the mode divided by the scale and the screen's place in the compositor's picture
// of the whole desktop (the layout's own pixels, one a monitor pixel) its position with the mode;
// any other screen comes back as it was.
GrabScreen corrected(const GrabScreen& screen, const std::vector<Output>& outputs);

// Every screen Qt has, corrected so, in Qt's order; outputs are read only where some screen has a
// scale above 1, the only case that needs them.
std::vector<GrabScreen> screens(const QList<QScreen*>& qtScreens);

}  // namespace WaylandOutputs
