#pragma once

#include "editor/Annotation.h"
#include "editor/AnnotationPainter.h"
#include "editor/Backdrop.h"
#include "editor/CopyInAdvance.h"
#include "editor/EditHistory.h"
#include "editor/EditorState.h"
#include "editor/LoupeImage.h"
#include "editor/ScreenShot.h"
#include "editor/ScrimBand.h"

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class Bar;
class BarButton;
class ColorPalette;
class HaloView;
class QPainter;
class TextCopy;
class TextField;

// The capture editor of one display: the frozen capture under a scrim, the selection with its
// handles, the annotations drawn inside it. The session makes one per display.
//
// Everything inside works in view coordinates (points, origin at the bottom-left, y up; see
// ViewCoordinates.h). The widget converts once at its edge: mouse positions as they arrive, and
// the painter's transform in paintEvent. The state lives in one EditorState, read through state()
// and changed only by the operations below; they are spread over OverlayView*.cpp by concern:
// selection (mouse), strokes and undo, drawing, keys, text, and the seams where the toolbar,
// halo, loupe and hold-to-snap plug in.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    using Clock = EditorState::Clock;
    using Drag = EditorState::Drag;

    // What the view needs of the capture it belongs to, given at construction. Either may be
    // empty (a view on its own, as in tests and the developer modes).
    struct Session {
        // This view's selection begins: the other displays drop theirs.
        std::function<void(OverlayView*)> selectionStarted;
        // The capture ends: every overlay closes.
        std::function<void()> finish;
        // A message for the user that outlives the editor (the desktop's notification): a title and
        // one line.
        std::function<void(const QString&, const QString&)> notify;
        // The selection goes on as a window of its own above the others: the picture as the copy
        // renders it, and where its top-left pixel was, in Qt's global coordinates.
        std::function<void(const QImage&, QPointF)> pin;
    };

    OverlayView(const ScreenShot& shot, Session session, QWidget* parent = nullptr);
    ~OverlayView() override;

    const EditorState& state() const { return model; }
    const ScreenShot& capture() const { return shot; }
    TextField* openTextField() const;
    std::vector<const Annotation*> drawOrder() const { return ::drawOrder(model.annotations); }
    // The copy of the selection made while the user looks at it, for the copy command.
    CopyInAdvance& copyInAdvance() { return advance; }

    // Selection and handles.
    void setSelection(const std::optional<QRectF>& selection);
    // The whole display becomes the selection; this display keeps its annotations, the others drop
    // theirs.
    void selectAll();
    // The arrow keys: the selection moves by a step in view points, its marks with it, kept on the
    // display; or its right and bottom edges move (see SelectionGeometry::grownAtFarEdges).
    void nudgeSelection(QPointF step);
    void growSelection(QPointF step);
    // Another display's selection began: this one drops its selection, annotations and text.
    void dropSelection();
    // Escape: an open text field is committed, otherwise the capture ends.
    void cancel();
    // Ends the capture through the session (nothing on a view of its own).
    void endCapture();
    // Tells the user through the session (nothing on a view of its own).
    void notify(const QString& title, const QString& text) const;
    // Hands the picture to the session as a pin (see Session::pin); false on a view of its own.
    bool pin(const QImage& picture, QPointF at) const;
    // Copy Text, in a build that recognises text; null otherwise.
    TextCopy* textCopier() const { return textCopy; }
    BarButton* copyTextButton() const { return textButton; }

    // Tool, colour and thickness.
    void chooseTool(std::optional<Tool> tool);
    void setColor(const QColor& color);
    void setLineWidth(double width);
    // The thickness from the wheel: the open text field follows, and the preview shows for a moment
    // near where the wheel turned (widget coordinates).
    void showLineWidth(double width, QPointF widgetPosition);
    // Keeps the part of a notch that the wheel turned without completing a step.
    void keepWheelRest(double notches) { model.wheelRest = notches; }

    // The picked-up mark (OverlayViewMarks.cpp): Escape lets it go, Delete removes it, the arrow
    // keys move it by a step in view points. Each change is an edit that undo takes back.
    void dropMark();
    void deleteMark();
    void nudgeMark(QPointF step);
    const Annotation* pickedAnnotation() const;

    // Strokes, undo and redo. Redo makes again, in order, what undo took back, until a new edit.
    void addAnnotation(Annotation annotation);
    void undo();
    void redo();
    bool canRedo() const { return history.canRedo(); }

    // The eyedropper. The cursor is hidden from entering the mode until it ends.
    void startPicking();
    // The eyedropper with its loupe at a point of the view, wherever the pointer is.
    void startPicking(QPointF at);
    void leavePicking();

    // The copied confirmation on the size badge, until the deadline.
    void showCopied(Clock::time_point until);

    // Where the next frame differs from the capture under the scrim all over, in widget
    // coordinates, rounded outwards: the hint, the pointed window's outline, the brand and every
    // child shown. Nothing while more of it differs (a selection, the eyedropper).
    std::optional<QRegion> beyondDimmedCapture() const;

    // The toolbar, the colour palette and the halo (OverlayViewToolbar.cpp).
    void buildBars();
    // Fits the halo to the selection, then shows, hides and places the toolbar and the palette.
    void placeBars();
    // Fades the toolbar while drawing near it (a point inside the selection), or brings it back.
    void fadeBar(std::optional<QPointF> near);
    // The colour button's swatch and width label, and the tool buttons' active state and dot.
    void refreshColorUI();
    // A tool button's action: the tool, or no tool when it is the current one.
    void pickTool(Tool tool);
    // The colour button's action: opens the palette, or closes the open one.
    void showPalette();
    void closePalette();
    // One flare of the halo: gentle for a new selection, strong for a copy.
    void pulseHalo(bool strong);

    Bar* toolbar() const { return toolBar; }
    HaloView* haloView() const { return halo; }
    BarButton* toolButton(Tool tool) const { return toolButtons.at(tool); }
    BarButton* colourButton() const { return colorButton; }
    BarButton* copyImageButton() const { return copyButton; }
    BarButton* redoBarButton() const { return redoButton; }
    BarButton* pinBarButton() const { return pinButton; }
    ColorPalette* openPalette() const;
    bool isBarBelow() const { return barBelow; }
    // Where the toolbar stands in view coordinates, empty while it is hidden.
    QRectF shownToolbar() const;

    // The text tool.
    void commitText();
    void startText(QPointF at);

    // Scripted strokes (the halo test) must leave the user's shape-tip count alone.
    void leaveShapeTipCount() { countsShapeTips = false; }

    // The drawing pass over the area to repaint, in view coordinates; paintEvent calls it with
    // the painter flipped, so that it maps view coordinates to the widget.
    void draw(QPainter& painter, const QRegion& widgetArea);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Nothing the view draws depends on the keyboard focus; QWidget's handlers would repaint the
    // whole display each time the view gains or loses it.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
    // While the eyedropper is on, the bar's pointer moves carry the loupe along.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The display in points; the view is sized to it at construction.
    QRectF bounds() const { return QRectF(rect()); }
    QPointF viewPoint(const QMouseEvent* event) const;
    QPointF pointerInView() const;
    // The widget pixels that cover a view area, and those that lie wholly inside one.
    QRegion outerRegion(const QRectF& area) const;
    QRegion innerRegion(const QRectF& area) const;

    // Selection (OverlayViewMouse.cpp).
    void mouseDown(QPointF p);
    void mouseDragged(QPointF p, bool shift);
    void mouseUp(QPointF p);
    void startSelection(QPointF p);
    // The window pick (see EditorState::pointedWindow): the window under a point of the view, or
    // none (the pointer elsewhere, or a selection made), repainting the outline that changes.
    void pointAtWindow(std::optional<QPointF> p);
    QRegion windowOutlineRegion(const std::optional<QRectF>& window) const;
    // The one place the pointer's shape is decided, from the state and where the pointer is.
    void rebuildCursor(QPointF p);
    void rebuildCursor();
    // What a change of the selection from `before` to the present one repaints.
    QRegion selectionChange(const std::optional<QRectF>& before, bool contentMoves) const;

    // The picked-up mark (OverlayViewMarks.cpp).
    void pickUpMark(std::size_t index, QPointF grab);
    // Returns the area the drag step repaints.
    QRegion dragMark(QPointF p);
    void finishMarkDrag();
    // The mark at its place replaced by a changed copy, recorded for undo; what it repaints.
    void changeMark(std::size_t index, Annotation changed, EditHistory::Merge merge = EditHistory::Merge::separate);
    // The widget area a mark and its outline cover on screen (within the selection).
    QRegion markRegion(const Annotation& mark) const;
    bool overMark(QPointF p) const;
    void drawPickedOutline(QPainter& painter) const;

    // Strokes (OverlayViewStrokes.cpp).
    void beginStroke(QPointF p);
    // Returns the view area the stroke's change repaints.
    QRectF extendStroke(QPointF q, bool shift);
    void finishStroke();
    void moveAnnotations(QPointF delta);
    // Every new mark goes through here, into the list and the history.
    void appendMark(Annotation mark);
    void afterHistoryStep();
    // The redo button's look follows what can be redone (OverlayViewToolbar.cpp).
    void historyChanged();

    // Drawing (OverlayViewDrawing.cpp).
    void drawPass(QPainter& painter, const QRectF& dirty);
    void drawCurrentWithSnap(QPainter& painter, const PaintContext& context) const;
    // Layers of the thickness preview, the shape tip and the loupe, drawn in the pass's order.
    void drawWidthPreview(QPainter& painter, const QRectF& rect) const;
    void drawShapeHint(QPainter& painter) const;
    void drawLoupe(QPainter& painter, QPointF at);
    bool haloShowing() const;
    // The widget area of the thickness preview for the present state, with room for its edge.
    QRect widthPreviewArea() const;
    // Repaints the size badge and the brand where a move of the toolbar from `before` changed them
    // (the badge steps inside the selection when the toolbar covers its place, the brand hides).
    void repaintBadgesAfterBarMove(const QRectF& before);
    // Repaints the area once the deadline of a timed hint has passed, never before: the timer is
    // precise (Qt makes a long single shot coarse, which may fire a twentieth early) and a wake-up
    // before the deadline waits again for the rest.
    void repaintOnceExpired(EditorState::Clock::time_point deadline, const QRegion& area);

    // Seams for the halo, the loupe and hold-to-snap.
    void pauseHalo(bool paused);
    // The eyedropper (OverlayViewLoupe.cpp): a click takes the capture's colour, a move carries
    // the loupe along and repaints only where it was and where it is.
    void pickColor(QPointF p);
    void movePickPoint(QPointF p);
    // Over the toolbar the pointer stays hidden and the loupe is drawn above it, on a layer of its
    // own; a press there ends the mode and reaches the button.
    void coverBarsForPicking();
    void uncoverBars();
    bool loupeOnLayer() const;
    void armHold(QPointF at);
    void offerShapeHint(const Annotation& stroke, bool wasSnapped);

    // Hold-to-snap (OverlayViewSnap.cpp). The hold timer's end: the stroke held still goes through
    // the recognizer, and becomes its shape or, unrecognised, goes to the strokes log.
    void prepareSnapTimers();
    void holdElapsed();
    void snap(Annotation& stroke, const std::vector<QPointF>& shape, const QString& name);
    void snapFrame();
    // The annotation the cross-fade animates, if any (see EditorState::SnapGhost).
    const Annotation* snapTarget() const;
    // The view area one frame of the cross-fade repaints.
    QRectF snapArea(const Annotation& target) const;
    void drawSnap(QPainter& painter, const Annotation& target, const PaintContext& context) const;

    const ScreenShot shot;
    const Session session;
    EditorState model;
    EditHistory history;
    QPointer<TextField> textField;
    // Hold-to-snap: the one-shot hold timer and the cross-fade's frame timer. Both belong to the
    // view, so that one whose view has gone never fires.
    QTimer holdTimer;
    QTimer snapTimer;
    // Looks at the selection and its marks now and then: once they stay the same, their copy is
    // made ahead of the copy command.
    void lookAtCopy();
    CopyInAdvance advance;
    QTimer lookTimer;
    // The desktop's reduce-motion setting, read when the first free-hand stroke of this view begins:
    // reading it may start a short process, which a press can afford and the snap itself cannot.
    std::optional<bool> reduceMotion;
    // The capture clear and under the scrim, and a handle disc, prepared once per capture: the
    // scrim is then a copy of the right pixels, not a translucent fill of the display per repaint.
    const DrawingCache drawing;
    // The dimmed capture around a selection that stays where it is, for the halo's frames.
    ScrimBand scrimBand;
    bool countsShapeTips = true;

    // The widgets over the drawing, bottom to top: the halo, the toolbar, the open palette.
    HaloView* halo = nullptr;
    Bar* toolBar = nullptr;
    std::map<Tool, BarButton*> toolButtons;
    BarButton* colorButton = nullptr;
    BarButton* copyButton = nullptr;
    BarButton* redoButton = nullptr;
    BarButton* pinButton = nullptr;
    BarButton* textButton = nullptr;
    TextCopy* textCopy = nullptr;
    // The side the last placement chose: under (or inside) the selection, or over it.
    bool barBelow = true;
    QPointer<ColorPalette> palette;
    // While picking: the loupe's layer above the toolbar, the images of the loupe kept between
    // steps, and the bar's own pointer shapes.
    QWidget* loupeLayer = nullptr;
    LoupeImage loupeImages;
    std::vector<std::pair<QPointer<QWidget>, QCursor>> barCursors;
};
