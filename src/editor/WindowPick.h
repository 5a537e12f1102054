#pragma once

#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>
#include <vector>

class QPainter;

// Picking a window before anything is selected: the window under the pointer is outlined, with
// its size badge, and a click makes its frame the selection. The windows are those of the capture
// (ScreenShot::windows), in view coordinates, topmost first.
namespace WindowPick {

// A press and a release at most this far apart (points) are a click rather than a drag.
constexpr double clickReach = 3;
// The outline lies inside the window's frame, so that a window filling the display shows it too:
// a band of the accent colour this wide.
constexpr double outlineWidth = 2;

// The topmost window that contains the point; nothing over the desktop.
std::optional<QRectF> windowAt(const std::vector<QRectF>& windows, QPointF p);

bool isClick(QPointF press, QPointF release);

// The four bands of the outline of a window (left, right, bottom, top edges).
std::array<QRectF, 4> outlineBands(const QRectF& window, double width);

// What the outline of the window and its size badge cover in a view of these bounds: the areas to
// repaint when the outline comes or goes.
std::vector<QRectF> outlineArea(const QRectF& window, const QRectF& bounds);

// The outline and the size badge, within dirty (view coordinates, the painter mapping them).
void paintOutline(QPainter& p, const QRectF& window, double scale, const QRectF& bounds, const QRectF& dirty);

}  // namespace WindowPick
