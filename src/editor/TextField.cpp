#include "editor/TextField.h"

#include "editor/AnnotationPainter.h"
#include "editor/KeyMap.h"
#include "editor/ViewCoordinates.h"
#include "l10n/L10n.h"

#include <QFontMetricsF>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace {

// QLineEdit keeps 2 pixels left and right of its text and centres the line vertically; 4 points
// above and below the line put the text's lower-left corner at the frame's origin plus (2, 4).
constexpr double sideMargin = 2;
constexpr double lineMargin = 4;

// The editor's Ctrl letter commands (copy, save, save as, print, undo, select all) keep their meaning while
// the user types: they go on to the editor view, which commits the text first, except undo, which
// throws the field away. Return with Ctrl stays a commit.
bool isEditorCommand(const QKeyEvent& event) {
    if (event.key() < Qt::Key_A || event.key() > Qt::Key_Z) return false;
    switch (keyAction(event, {false, true, true}).command) {
    case KeyCommand::copy:
    case KeyCommand::save:
    case KeyCommand::saveAs:
    case KeyCommand::print:
    case KeyCommand::pin:
    case KeyCommand::undo:
    case KeyCommand::selectAll:
        return true;
    default:
        return false;
    }
}

}  // namespace

TextField::TextField(QWidget* view, QPointF p, double lineWidth, const QColor& color)
    : QLineEdit(view), origin(p.x(), p.y() - lineMargin) {
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setPlaceholderText(L10n::t(QStringLiteral("Escribe…")));
    setTextColor(color);
    setLineWidth(lineWidth);
    fieldWidth = std::max(openWidth, contentWidth(placeholderText()) + slack);
    fit();
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        fieldWidth = std::max(contentWidth(text) + slack, minimumWidth);
        fit();
    });
}

double TextField::fontSizeFor(double lineWidth) { return 2 * lineWidth + 12; }

double TextField::fontSize() const { return font().pixelSize(); }

void TextField::setLineWidth(double lineWidth) {
    setFont(annotationFont(fontSizeFor(lineWidth)));
    if (!text().isEmpty()) fieldWidth = std::max(contentWidth(text()) + slack, minimumWidth);
    fit();
}

QColor TextField::textColor() const { return palette().color(QPalette::Text); }

void TextField::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, color);
    QColor hint = color;
    hint.setAlphaF(0.55f);
    pal.setColor(QPalette::PlaceholderText, hint);
    setPalette(pal);
}

QRectF TextField::viewFrame() const { return {origin, QSizeF(fieldWidth, height())}; }

QPointF TextField::anchor() const { return origin + QPointF(sideMargin, lineMargin); }

void TextField::keyPressEvent(QKeyEvent* event) {
    if (isEditorCommand(*event)) return event->ignore();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        emit commitRequested();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

double TextField::contentWidth(const QString& text) const {
    return QFontMetricsF(font()).horizontalAdvance(text) + 2 * sideMargin;
}

void TextField::fit() {
    const double h = std::ceil(QFontMetricsF(font()).height()) + 2 * lineMargin;
    const double viewHeight = parentWidget() ? parentWidget()->height() : 0;
    const QRectF frame = ViewCoordinates::toWidget(QRectF(origin, QSizeF(fieldWidth, h)), viewHeight);
    setGeometry(frame.toAlignedRect());
}
