#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The badges over the capture: the selection's size (or the copied confirmation), the hint shown
// while nothing is selected, and the brand.

// "W × H" in capture pixels, or the copied confirmation.
QString sizeBadgeText(const QRectF& selection, double scale, bool copied);
// The badge rectangle, view coordinates, for a selection in a view of these bounds, with the
// toolbar where it stands (empty while none shows).
QRectF sizeBadgeArea(const QRectF& selection, double scale, bool copied, const QRectF& bounds,
                     const QRectF& toolbar = {});
void paintSizeBadge(QPainter& p, const QRectF& selection, double scale, bool copied, const QRectF& bounds,
                    const QRectF& toolbar, const QRectF& dirty);
// The badge's shape and text at a badge rectangle, drawn through the painter as they are.
void drawSizeBadge(QPainter& p, const QRectF& badge, const QString& text);
// The same badge copied from a picture of it kept at the device's pixels (made again when the text,
// the size or the badge's place within a device pixel changes); false, with nothing drawn, where
// the painter's transform turns or shears.
bool paintSizeBadgePicture(QPainter& p, const QRectF& badge, const QString& text);

// The hint shown while nothing is selected, exactly centred in the bounds; it offers a click on a
// window where the capture knows where windows are.
void paintHint(QPainter& p, const QRectF& bounds, const QRectF& dirty, bool windowsPickable = false);
QRectF hintArea(const QRectF& bounds, bool windowsPickable = false);

// The brand badge, 16 points from the right and bottom edges, on every display, except while the
// selection or the toolbar lies over its place (it would cover what the user works on).
void paintBrand(QPainter& p, const QRectF& bounds, const QRectF& dirty);
QRectF brandArea(const QRectF& bounds);
bool brandHidden(const QRectF& bounds, const QRectF& selection, const QRectF& toolbar);
