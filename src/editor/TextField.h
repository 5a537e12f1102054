#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPointF>
#include <QRectF>

// The text tool's field: a borderless, transparent, single-line editor that the user types into
// directly on the capture. It lives as a child of the editor view and keeps its frame in the
// view's coordinates (points, y up); its bottom-left corner stays where it was opened while its
// width follows the text and its height follows the font.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    // Width of a new field, and the narrowest a field with text becomes.
    static constexpr double openWidth = 220;
    static constexpr double minimumWidth = 60;
    // Room kept to the right of the text, so the next character shows before the field grows.
    static constexpr double slack = 20;

    // Opens at view point p of the given view: the frame's bottom edge is 4 points under p, so that
    // the text's lower-left corner sits 2 points right of p at p's height.
    TextField(QWidget* view, QPointF p, double lineWidth, const QColor& color);

    // 2 × thickness + 12: 18 points at the initial thickness of 3. The font is the one text
    // annotations are painted with, so the committed text looks exactly as typed.
    static double fontSizeFor(double lineWidth);
    double fontSize() const;
    // Sets the font for a new thickness and fits the field to it.
    void setLineWidth(double lineWidth);

    QColor textColor() const;
    void setTextColor(const QColor& color);

    // The field's frame in view coordinates (y() is its bottom edge).
    QRectF viewFrame() const;
    // Where the committed text is painted: the frame's origin moved by (2, 4).
    QPointF anchor() const;

signals:
    // Return, keypad Enter or Escape: the editor turns the field into an annotation.
    void commitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fit();
    double contentWidth(const QString& text) const;

    QPointF origin;  // bottom-left corner in view coordinates
    double fieldWidth = openWidth;
};
