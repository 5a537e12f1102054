#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

// Small pieces shared by the layers of the editor's drawing (Backdrop, SelectionChrome, Badges).
namespace DrawingHelpers {

inline QRectF grown(const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); }

// Whether a piece covering area must be painted for a repaint of dirty (a null dirty is all).
inline bool touches(const QRectF& area, const QRectF& dirty) { return dirty.isNull() || area.intersects(dirty); }

inline void fillRoundedRect(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

inline void strokeRoundedRect(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.strokePath(path, QPen(color, 1));
}

}  // namespace DrawingHelpers
