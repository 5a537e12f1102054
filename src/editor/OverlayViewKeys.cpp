// Keys and the scroll wheel: the editor's commands decide, the view only forwards.
#include "editor/OverlayView.h"

#include "editor/EditorCommands.h"

#include <QKeyEvent>
#include <QWheelEvent>

void OverlayView::keyPressEvent(QKeyEvent* event) {
    if (!EditorCommands::handleKey(*this, *event)) QWidget::keyPressEvent(event);
}

void OverlayView::wheelEvent(QWheelEvent* event) { EditorCommands::scrollWheel(*this, *event); }
