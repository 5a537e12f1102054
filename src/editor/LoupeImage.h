#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <vector>

class QPainter;

// The loupe's large fills as small images in the target's own pixels, each laid onto the target
// with a single copy. Painted straight onto the target, an antialiased fill of more than a few
// dozen rows hands the raster engine enough pixel runs that it splits the fill over its worker
// threads, and at scale 2 waking them took most of a pointer step. The circle's coverage, its
// frame and ring, and the badge's background are painted once for a resolution and a sub-pixel
// position and kept; each step only writes the enlarged cells into the circle by hand.
class LoupeImage {
public:
    // The circle of the loupe whose square is `loupe` (view coordinates) with the cells of
    // `cells` (an opaque kCells × kCells image, row 0 the top), drawn with the painter in view
    // coordinates. The same cells at the same sub-pixel position reuse the last image as it is.
    void drawCircle(QPainter& painter, const QRectF& loupe, const QImage& cells);
    // A rounded rectangle filled with `colour`, as the painter would fill it.
    void drawBadge(QPainter& painter, const QRectF& badge, double radius, const QColor& colour);

private:
    // Where an image of a view rectangle lies in the target's pixels.
    struct Placement {
        double resolution = 0;  // target pixels per point
        QPoint phase;           // the rectangle's top-left corner in the image, in 1/65536 pixel
        QPoint origin;          // the image's top-left in the target's pixels
        QPointF corner;         // the rectangle's top-left corner in the image, unrounded
        QSize size;             // the image's size in pixels
        bool operator==(const Placement& o) const {
            return resolution == o.resolution && phase == o.phase && size == o.size;
        }
    };
    static Placement place(const QTransform& device, const QRectF& area, double reach);
    // Square or rectangle coordinates (points, y up, the bottom-left at 0) to the image's pixels.
    static QTransform toImage(const Placement& at, double height);
    static void lay(QPainter& painter, const Placement& at, const QRectF& area, const QImage& image);
    void prepareCircle(const Placement& at, double side);
    void writeCells(const QImage& cells);

    Placement circleAt;
    QImage coverage;          // the circle's fill: its alpha, 0 to 255, per image pixel
    QImage frame;             // the frame's dark line, premultiplied
    QImage overlay;           // the frame's white line and the ring, premultiplied
    std::vector<int> cellOf;  // per image column, then per image row: the cell it samples
    QImage circle;
    QImage circleCells;  // the cells the circle holds

    Placement badgeAt;
    double badgeRadius = 0;
    QColor badgeColour;
    QImage badge;
};
