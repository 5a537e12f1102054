#pragma once

#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

// A capture pinned to the screen: a borderless window above the others showing one picture, at
// the place and pixel size the selection had. The pointer drags it; the wheel zooms it around the
// pointer and, with Ctrl, changes its opacity; Ctrl+C copies and Ctrl+S saves the picture at its
// own resolution, whatever the zoom; Escape, a double click or its menu's Close closes it. It
// deletes itself, and with it the picture, once closed.
//
// On Wayland the compositor places every window: the pin opens where the compositor puts it, stays
// above others only where the compositor honours that, and the drag is the compositor's own move.
class PinWindow : public QWidget {
    Q_OBJECT
public:
    // The picture in device pixels, its device pixel ratio the capture's scale; `at` is where its
    // top-left pixel goes, in Qt's global coordinates.
    PinWindow(QImage picture, QPointF at);
    ~PinWindow() override;

    const QImage& picture() const { return image; }
    double zoom() const { return scale; }
    // The zoom, kept within 10 %–400 %, with the picture's point under `pointer` (global) staying.
    void zoomTo(double zoom, QPointF pointer);
    void copy();
    void save();
    // The right-click menu while it is open.
    QMenu* openMenu() const { return menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showMenu(QPoint at);

    const QImage image;
    const QSizeF logicalSize;  // the picture's size in points at 100 %
    double scale = 1.0;
    // The window's top-left as the zooms left it, unrounded; the window's own place once it moved.
    QPointF place;
    // The parts of a notch the wheel turned without completing a step, for the zoom and the opacity.
    double zoomRest = 0;
    double opacityRest = 0;
    // A press of the left button: where the pointer and the window were (global coordinates).
    struct Grab {
        QPointF pointer;
        QPoint origin;
        bool moving = false;
    };
    std::optional<Grab> press;
    QPointer<QMenu> menu;
};
