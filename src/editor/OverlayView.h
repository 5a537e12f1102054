#pragma once

#include "capture/ScreenShot.h"
#include "editor/Annotation.h"
#include "editor/AnnotationPainter.h"
#include "editor/EditorDrawing.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <map>
#include <optional>
#include <variant>
#include <vector>

class CaptureSession;
class QPainter;
class TextField;

// The capture editor of one display: the frozen capture under a scrim, the selection with its
// handles, the annotations drawn inside it. The session makes one per display.
//
// Everything inside works in view coordinates (points, origin at the bottom-left, y up; see
// ViewCoordinates.h). The widget converts once at its edge: mouse positions as they arrive, and
// the painter's transform in paintEvent. The operations are spread over OverlayView*.cpp by
// concern: selection (mouse), strokes and undo, drawing, keys, and the seams where the toolbar,
// halo, text field, loupe and hold-to-snap plug in.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    // The mouse-drag state. A drag always starts from Idle: a press arrives only after the
    // previous release.
    struct Drag {
        struct Creating {
            QPointF start;
        };
        struct Moving {
            QPointF grab;
            QRectF rect;
        };  // rect: the selection when grabbed
        struct Resizing {
            int handle;
            QRectF rect;
        };  // handle 0 to 7, rect as grabbed
        struct Idle {};
        struct Drawing {};  // strokes go into `current`
        using State = std::variant<Creating, Moving, Resizing, Idle, Drawing>;
    };

    struct SnapGhost {
        Annotation shape;
        Clock::time_point start;
    };
    struct ShapeHint {
        QPointF at;
        Clock::time_point until;
    };

    OverlayView(const ScreenShot& shot, CaptureSession* session, QWidget* parent = nullptr);
    ~OverlayView() override;

    // Selection and handles.
    void cancel();

    // Strokes and undo.
    void undo();
    std::vector<const Annotation*> drawOrder() const { return ::drawOrder(annotations); }

    // Seams for the toolbar and the halo; they stay minimal until the toolbar exists.
    void buildBars();
    void placeBars();
    void fadeBar(std::optional<QPointF> near);
    void refreshColorUI();

    // The text tool.
    void commitText();
    void startText(QPointF at);

    // The drawing pass over the area to repaint, in view coordinates; paintEvent calls it with
    // the painter flipped, so that it maps view coordinates to the widget.
    void draw(QPainter& painter, const QRegion& widgetArea);

    const ScreenShot shot;
    QPointer<CaptureSession> session;
    // The capture, painted 1:1 at the view's size in points (it shares shot.image's pixels).
    const QImage bgImage;
    std::optional<QRectF> selection;
    Drag::State drag = Drag::Idle{};
    std::optional<Tool> tool;
    QColor color;
    double lineWidth = 3.0;
    std::vector<Annotation> annotations;
    std::optional<Annotation> current;
    QPointer<TextField> textField;
    std::optional<Clock::time_point> widthHintUntil;
    std::optional<QPointF> hintPoint;
    bool picking = false;
    std::optional<QPointF> pickPoint;
    std::optional<Clock::time_point> copiedUntil;
    // Stand-ins for the halo and the toolbar widgets until those exist: plain hidden children.
    QWidget* const halo;
    QPointer<QTimer> holdTimer;
    std::optional<QPointF> holdAnchor;
    bool snapped = false;
    std::optional<SnapGhost> snapGhost;
    QPointer<QTimer> snapTimer;
    std::optional<ShapeHint> shapeHint;
    QWidget* const toolBar;
    std::map<Tool, QWidget*> toolButtons;
    QPointer<QWidget> colorButton;
    QPointer<QWidget> copyButton;
    bool barBelow = true;
    QPointer<QWidget> palette;
    const int loupeCells = 11;
    const double loupeZoom = 12.0;

    // The capture clear and under the scrim, and a handle disc, prepared once per capture: the
    // scrim is then a copy of the right pixels, not a translucent fill of the display per repaint.
    const DrawingCache drawing;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Nothing the view draws depends on the keyboard focus; QWidget's handlers would repaint the
    // whole display each time the view gains or loses it.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

private:
    // The display in points; the view is sized to it at construction.
    QRectF bounds() const { return QRectF(rect()); }
    QPointF viewPoint(const QMouseEvent* event) const;
    // The widget pixels that cover a view area, and those that lie wholly inside one.
    QRegion outerRegion(const QRectF& area) const;
    QRegion innerRegion(const QRectF& area) const;

    // Selection (OverlayViewMouse.cpp).
    void mouseDown(QPointF p);
    void mouseDragged(QPointF p, bool shift);
    void mouseUp(QPointF p);
    void startSelection(QPointF p);
    void rebuildCursor(QPointF p);
    // What a change of the selection from `before` to the present one repaints.
    QRegion selectionChange(const std::optional<QRectF>& before, bool contentMoves) const;

    // Strokes (Strokes.cpp).
    void beginStroke(QPointF p);
    // Returns the view area the stroke's change repaints.
    QRectF extendStroke(QPointF q, bool shift);
    void finishStroke();
    void moveAnnotations(QPointF delta);

    // Drawing (OverlayViewDrawing.cpp).
    void drawPass(QPainter& painter, const QRectF& dirty);
    void drawCurrentWithSnap(QPainter& painter, const PaintContext& context) const;
    // Layers of the thickness preview, the shape tip and the loupe, drawn in the pass's order.
    void drawWidthPreview(QPainter& painter, const QRectF& rect) const;
    void drawShapeHint(QPainter& painter) const;
    void drawLoupe(QPainter& painter, QPointF at) const;

    // Seams for the halo, the loupe and hold-to-snap.
    void pauseHalo(bool paused);
    void pulseHalo();
    void pickColor(QPointF p);
    void armHold(QPointF at);
    void offerShapeHint(const Annotation& stroke, bool wasSnapped);
};
