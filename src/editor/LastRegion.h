#pragma once

#include "editor/ScreenShot.h"

#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

// The selection the editor last copied, saved or printed, so that `glimmerly --screenshot
// --region last` can take the same pixels again. It is state, not a preference: one small JSON
// file in the state folder, rewritten whole each time.
namespace LastRegion {

struct Region {
    QString screen;  // the display's name (Qt's, e.g. the RandR output)
    QRect geometry;  // the display's geometry then, to find it again when names repeat
    QRect pixels;    // in the display's capture pixels
};

QString filePath();

// Remembers a selection (view coordinates of a view of the shot's size) of this shot. A failure to
// write is only logged: the editor's own work is done by then.
void remember(const ScreenShot& shot, const QRectF& selection);
// The remembered region; nothing when there is none or the file is damaged.
std::optional<Region> recall();

}  // namespace LastRegion
