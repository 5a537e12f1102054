#pragma once

#include "editor/Annotation.h"

#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <optional>
#include <vector>

// Which mark a press picks up, free of any widget (view coordinates). A stroke (pencil, marker,
// line, arrow) and an outlined shape (rectangle, ellipse) are hit on their painted line and up to
// `markReach` beyond its edges; a filled area (a text's box, a pixelated area) anywhere inside and
// up to `markReach` around it. The inside of an outlined shape does not hit it: a press there
// reaches what lies under it.
namespace MarkHitTest {

inline constexpr double markReach = 4.0;  // points beyond a mark's painted edge that still pick it

// Whether p picks this mark.
bool hits(const Annotation& mark, QPointF p);
// The topmost mark under p, in painting order (the last painted wins), as its index in the list.
std::optional<std::size_t> markAt(const std::vector<Annotation>& marks, QPointF p);
// The dashed outline drawn around a picked-up mark: its painted area with a little room.
QRectF outlineRect(const Annotation& mark);

}  // namespace MarkHitTest
