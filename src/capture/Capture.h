#pragma once

#include "editor/ScreenShot.h"
#include "platform/ScreenGrabber.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QScreen;

struct CaptureResult {
    std::vector<ScreenShot> shots;            // one per distinct screen, primary first; empty when it failed
    QString error;                            // the first display's failure, in the host's words
    GrabFailure failure = GrabFailure::none;  // what kind of failure, for the alert's advice

    bool failed() const { return !error.isEmpty(); }
};

// Freezing every display: one still image per screen, at full pixel resolution, without the pointer.
namespace Capture {

// Where a screen's pixels are on the host. Qt keeps a screen's top-left in device pixels and scales
// only its size, so the pixel rectangle starts where the geometry does; the size is truncated so
// that image size == floor(scale * pointSize) holds.
QRect pixelRect(const QRect& geometry, double scale);

// The pixels per point of a screen's picture: Qt's scale, unless the host gave the picture another
// size. A compositor at a fractional scale (KWin at 1.5) hands over the output's own pixels, while
// Qt, without fractional scaling, counts the next whole scale: there the picture's own is used.
double pictureScale(const QImage& picture, const QRect& geometry, double scale);

// The screens to capture in Qt's order (the primary first), one for each geometry: screens that
// mirror another show the same pixels and get a single overlay.
QList<QScreen*> distinctScreens(const QList<QScreen*>& screens);

// What a capture of every distinct screen grabs, primary first: the screens, and for each its
// pixels on the host. Made on the GUI thread.
struct Plan {
    QList<QScreen*> screens;
    std::vector<GrabScreen> wanted;
};
Plan planAllScreens();

// The window frames of the whole desktop (host device pixels, topmost first; see WindowStack) that
// lie on one screen, in the view coordinates of its editor: points from the screen's corner, y up,
// each cut to the screen. Those with nothing on it are left out.
std::vector<QRectF> windowsOnScreen(const std::vector<QRect>& frames, const QRect& pixels, double scale,
                                    const QSizeF& pointSize);

// The shots of a plan from what the grabber returned for its screens, with the window frames read
// at the same moment.
CaptureResult collect(const Plan& plan, GrabScreensResult grabbed, const std::vector<QRect>& frames = {});

// Grabs every distinct screen of the application. A failure of any display fails the whole
// capture: no partial list is returned.
CaptureResult captureAllScreens(ScreenGrabber& grabber);

}  // namespace Capture
