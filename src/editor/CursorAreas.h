#pragma once

#include "editor/Annotation.h"

#include <QPointF>
#include <QRectF>
#include <Qt>

#include <optional>

// The editor's cursor areas: the crosshair over the whole display; over the selection the I-beam
// with the text tool, the open hand with no tool (the selection moves), the crosshair with any
// other tool; the crosshair again over each handle square grown by 4 points. While the eyedropper
// is on only the crosshair applies. Later areas win where they overlap. With no tool, a mark under
// the pointer (overMark) shows the move pointer: a press picks it up.
Qt::CursorShape cursorAt(QPointF p, const std::optional<QRectF>& selection, std::optional<Tool> tool, bool picking,
                         bool overMark = false);
