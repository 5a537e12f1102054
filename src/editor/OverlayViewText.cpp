// The text tool's field: opened by a click inside the selection, committed into a text annotation.
#include "editor/OverlayView.h"

#include "editor/TextField.h"

void OverlayView::startText(QPointF at) {
    auto* field = new TextField(this, at, model.lineWidth, model.color);
    connect(field, &TextField::commitRequested, this, &OverlayView::commitText);
    field->show();
    field->setFocus();
    textField = field;
}

void OverlayView::commitText() {
    if (!textField) return;
    if (const QString typed = textField->text(); !typed.isEmpty()) {
        Annotation a(Tool::text, textField->textColor(), model.lineWidth, textField->anchor());
        a.text = typed;
        a.fontSize = textField->fontSize();
        appendMark(std::move(a));
    }
    // Deleted later: the commit may come from the field's own key press.
    textField->hide();
    textField->deleteLater();
    textField = nullptr;
    setFocus();
    update();
}
