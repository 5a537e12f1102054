// The eyedropper: the loupe follows the pointer, and a click takes the capture's colour under the
// loupe's centre cell as the editor's colour and one of the recent colours.
#include "editor/Loupe.h"
#include "editor/OverlayView.h"
#include "log/Log.h"
#include "toolbar/RecentColors.h"

void OverlayView::pickColor(QPointF p) {
    if (const std::optional<QColor> colour = Loupe::pixelColor(shot.image, p, height(), shot.scale)) {
        setColor(*colour);
        // The colour is taken either way; only the next editor's list lacks it.
        if (const std::optional<QString> failure = RecentColors::add(*colour))
            Log::write(QStringLiteral("colores recientes: no guardados (") + *failure + u')');
    }
    leavePicking();
}

void OverlayView::movePickPoint(QPointF p) {
    QRegion dirty;
    if (model.pickPoint) dirty += outerRegion(Loupe::dirtyArea(*model.pickPoint));
    model.pickPoint = p;
    dirty += outerRegion(Loupe::dirtyArea(p));
    update(dirty);
}
