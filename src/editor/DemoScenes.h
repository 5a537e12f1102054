#pragma once

#include <QImage>
#include <QString>

#include <optional>

class OverlayView;

// Reference images for the developer modes: scenes set up on an editor view through its public
// operations, as a person or a test would, and rendered. Rendering the view draws its whole bounds,
// at the capture's scale, into an image.
namespace DemoScenes {

struct DemoShots {
    std::optional<QImage> start, editing, result;
};
// The editor with nothing selected; with a demonstration edit; and that edit as exported.
// GLIMMERLY_DEMO_MUESTRA ("tool:width", e.g. "marker:9") chooses the active tool of the edit.
DemoShots demoShots(OverlayView& view);

struct DropperShot {
    QImage image;
    QString hex;  // the colour under the pick point, "#RRGGBB", or "?" off the capture
};
// The editor in eyedropper mode with the pick point at a fraction of the view's size.
DropperShot dropperShot(OverlayView& view, double fx, double fy);

struct SelfTestShots {
    std::optional<QImage> editor, result;
};
// A fixed test edit: the whole editor, and the selection as exported.
SelfTestShots selfTest(OverlayView& view);

// The halo test's scene: a selection with three hand-drawn pencil strokes, snapped where the
// recognizer finds a shape, the pencil active and a gentle pulse of the halo.
void showcase(OverlayView& view);

QImage renderView(OverlayView& view);

}  // namespace DemoScenes
