#pragma once

#include "editor/Annotation.h"
#include "editor/Export.h"
#include "editor/Saving.h"

#include <QImage>
#include <QPointF>

#include <functional>
#include <optional>

class OverlayView;
class QKeyEvent;
class QWheelEvent;
class QWidget;

// The editor's commands reached from its keys, its scroll wheel and its toolbar, over the state of
// one OverlayView. The view's event handlers only forward here:
//     keyPressEvent: if (!EditorCommands::handleKey(*this, *event)) QWidget::keyPressEvent(event);
//     wheelEvent:    EditorCommands::scrollWheel(*this, *event);
namespace EditorCommands {

// Runs the key map's command for the key; false when the key goes to the standard handling.
bool handleKey(OverlayView& view, const QKeyEvent& event);

// Without a selection nothing happens; otherwise one step of thickness per whole notch turned
// (parts of a notch add up across events), the open text field follows, and the thickness preview
// shows for a moment.
void scrollWheel(OverlayView& view, const QWheelEvent& event);
void scrollWheel(OverlayView& view, double notches, QPointF widgetPosition);

// Commits an open text field, then selects the tool, or switches it off when it is the active one.
void toggleTool(OverlayView& view, Tool tool);
// The selection as exported; an open text field is committed into the annotations first.
std::optional<QImage> renderSelection(OverlayView& view);
// Copy: the clipboard, the log line, the copied confirmation, the capture sound, and the end of
// the capture 0.35 s later. Beeps and returns nothing when there is nothing to copy; beeps and
// keeps the editor, after the log line, when the clipboard refuses the picture.
std::optional<Export::CopyOutcome> copyImage(OverlayView& view);
// Save, as the user set (Saving::save): straight into the saving folder or through the dialog,
// which opens without blocking. A file that is written ends the capture; one that cannot be
// written shows why and keeps the editor open.
void saveImage(OverlayView& view, Saving::Ask ask = Saving::Ask::asSet);
// Pin: the selection as the copy renders it goes to the session as a pin at the place it has on
// the display, and the capture ends. Beeps when there is nothing to pin or no session to take it.
void pinSelection(OverlayView& view);
// Print: the print dialog shows above the overlays; the capture ends once the image is printed,
// and a cancel leaves the editor as it was.
void printImage(OverlayView& view);

}  // namespace EditorCommands
