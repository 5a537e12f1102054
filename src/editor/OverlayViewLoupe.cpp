// Where the eyedropper plugs in. Until the loupe exists, a click while picking only ends the mode.
#include "editor/OverlayView.h"

void OverlayView::pickColor(QPointF) { leavePicking(); }
