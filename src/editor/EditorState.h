#pragma once

#include "editor/Annotation.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <chrono>
#include <optional>
#include <variant>
#include <vector>

// Everything one editor view knows about its capture besides the picture: the selection, the
// drag under way, the tool, colour and thickness, the annotations, and the deadlines of the timed
// hints. OverlayView owns one and changes it only through its named operations, so that each
// invariant (no annotations without a selection, the cursor hidden exactly while picking, ...) has
// one place that keeps it. The pure functions of the editor read it.
struct EditorState {
    using Clock = std::chrono::steady_clock;

    // The mouse-drag state. A drag always starts from Idle: a press arrives only after the
    // previous release.
    struct Drag {
        struct Creating {
            QPointF start;
        };
        struct Moving {
            QPointF grab;
            QRectF rect;  // the selection when grabbed
        };
        struct Resizing {
            int handle;   // 0 to 7
            QRectF rect;  // the selection when grabbed
        };
        struct Idle {};
        struct Drawing {};  // strokes go into `current`
        // The picked-up mark is being dragged; `before` is the mark as it was at the press.
        struct MovingMark {
            QPointF grab;
            Annotation before;
        };
        using State = std::variant<Creating, Moving, Resizing, Idle, Drawing, MovingMark>;
    };

    std::optional<QRectF> selection;
    // While nothing is selected, the window of the capture under the pointer, outlined: a click
    // makes it the selection. A press on it starts a drag (Creating) that makes no selection until
    // the pointer has left the click's reach.
    std::optional<QRectF> pointedWindow;
    Drag::State drag = Drag::Idle{};
    std::optional<Tool> tool;
    QColor color;
    double lineWidth = 3.0;
    std::vector<Annotation> annotations;
    std::optional<Annotation> current;
    // The mark picked up with no tool active, by its place in `annotations`: it shows a dashed
    // outline and the mark commands (drag, Delete, colour, wheel, arrow keys) go to it.
    std::optional<std::size_t> pickedMark;
    // The thickness preview: until when it shows, and where the wheel turned.
    std::optional<Clock::time_point> widthHintUntil;
    std::optional<QPointF> hintPoint;
    // What the wheel has turned, in notches, that no step has counted yet.
    double wheelRest = 0;
    // The eyedropper: on, and where the pointer is while it is on.
    bool picking = false;
    std::optional<QPointF> pickPoint;
    std::optional<Clock::time_point> copiedUntil;
    // Where a free-hand stroke's pointer rests, and whether the stroke became a recognised shape.
    std::optional<QPointF> holdAnchor;
    bool snapped = false;
    // The cross-fade from a hand-drawn stroke to its recognised shape. The animated annotation is
    // named by its place: it is `current` while the stroke is drawn (index = the number of finished
    // annotations) and the finished annotation at index once the button is released.
    struct SnapGhost {
        std::size_t index;
        Clock::time_point start;
        // The hand-drawn stroke that fades out, simplified: it shows for a fraction of a second at
        // half opacity, and thousands of points would make its first frame a visible pause.
        std::vector<QPointF> fading;
    };
    std::optional<SnapGhost> snapGhost;
    // The hold-to-snap tip: the stroke's end it points at, and until when it shows.
    struct ShapeHint {
        QPointF at;
        Clock::time_point until;
    };
    std::optional<ShapeHint> shapeHint;
};
