#pragma once

#include "editor/OverlayView.h"
#include "editor/ScreenShot.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <initializer_list>

// Drives an editor view with real Qt mouse events, given in view coordinates (points, y up).
namespace ViewDriver {

// A capture whose every pixel differs from its neighbours' (a gradient with a checker), so that a
// wrong pixel offset shows, at pointSize × scale pixels.
inline ScreenShot patternedShot(QSize pointSize, double scale = 1.0) {
    ScreenShot shot;
    shot.scale = scale;
    shot.pointSize = QSizeF(pointSize);
    shot.image = QImage(pointSize * scale, QImage::Format_RGB32);
    for (int y = 0; y < shot.image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shot.image.scanLine(y));
        for (int x = 0; x < shot.image.width(); ++x)
            row[x] = qRgb((x * 7) & 255, (y * 5) & 255, ((x ^ y) & 8) ? 200 : 40);
    }
    shot.geometry = QRect(QPoint(0, 0), pointSize);
    return shot;
}

inline QPoint widgetPos(const OverlayView& view, QPointF p) {
    return QPoint(qRound(p.x()), qRound(view.height() - p.y()));
}

inline void press(OverlayView& view, QPointF p, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(&view, Qt::LeftButton, mods, widgetPos(view, p));
}
// A mouse-dragged event (left button held), with modifiers, which QTest::mouseMove cannot carry.
inline void dragTo(OverlayView& view, QPointF p, Qt::KeyboardModifiers mods = {}) {
    const QPoint w = widgetPos(view, p);
    QMouseEvent event(QEvent::MouseMove, w, view.mapToGlobal(w), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(&view, &event);
}
// A mouse-moved event with no button held.
inline void hover(OverlayView& view, QPointF p) {
    const QPoint w = widgetPos(view, p);
    QMouseEvent event(QEvent::MouseMove, w, view.mapToGlobal(w), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}
inline void release(OverlayView& view, QPointF p, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseRelease(&view, Qt::LeftButton, mods, widgetPos(view, p));
}

// Press at the first point, one mouse-dragged event per further point, release at the last.
inline void drag(OverlayView& view, std::initializer_list<QPointF> path, Qt::KeyboardModifiers mods = {}) {
    const QPointF* p = path.begin();
    press(view, *p, mods);
    for (++p; p != path.end(); ++p) dragTo(view, *p, mods);
    release(view, *(path.end() - 1), mods);
}

}  // namespace ViewDriver
