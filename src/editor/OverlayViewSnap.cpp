// Where hold-to-snap plugs into the stroke: the hold timer and the shape tip. Without a recognizer
// behind them, arming only remembers where the pointer rests.
#include "editor/OverlayView.h"

void OverlayView::armHold(QPointF at) { model.holdAnchor = at; }

void OverlayView::offerShapeHint(const Annotation&, bool) {}
