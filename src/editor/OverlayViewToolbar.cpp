// Where the toolbar, the colour button and the halo plug into the editor. Until those widgets
// exist the selection chrome draws its dashed outline, and these operations have nothing to lay
// out, fade or animate.
#include "editor/OverlayView.h"

void OverlayView::buildBars() {}

void OverlayView::placeBars() {}

void OverlayView::fadeBar(std::optional<QPointF>) {}

void OverlayView::refreshColorUI() {}

void OverlayView::pauseHalo(bool) {}

void OverlayView::pulseHalo() {}
