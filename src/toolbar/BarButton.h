#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <optional>

class QDataStream;
class QVariantAnimation;

// One 32-pt button of the toolbar, in one of four looks: a symbol, the active tool's symbol (filled,
// framed, with a dot in the current colour), the colour button (a swatch and the stroke width in
// place of its symbol) and the primary button (a gradient with the symbol, a title and a key-hint
// badge). The state fields are set by the owner, which then calls refresh() (for isActive and
// isPrimary) or update() and the bar's layout (for the texts and colours).
//
// The button never takes the keyboard focus: the editor under it keeps every key.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    BarButton(const QString& symbol, const QString& toolTip, const QString& accessibleName, QWidget* parent = nullptr);

    bool isActive = false;
    bool isPrimary = false;
    std::optional<QColor> swatch;
    std::optional<QString> widthLabel;
    std::optional<QString> label;
    std::optional<QString> keyHint;
    std::optional<QColor> dotColor;
    bool hovering = false;
    bool pressed = false;
    // Degrees the symbol is turned clockwise about its centre: a button whose command is under way
    // turns its symbol until the command ends.
    double symbolTurn = 0;

    const QString& symbol() const { return symbol_; }

    // The width the bar gives the button, in whole points (text widths are rounded up: widget
    // geometry is integral).
    int preferredWidth() const;

    // Recomputes the background from the state and moves to it from the colour on screen, over
    // 0.06 s when fast (press and release), else 0.12 s (hover and activation).
    void refresh(bool fast);
    // The background colour on screen now, and the one the state asks for.
    QColor background() const { return background_; }
    static QColor targetBackground(bool isPrimary, bool isActive, bool pressed, bool hovering);
    // The tint of the symbol for the state.
    static QColor tint(bool isPrimary, bool isActive, bool hovering);

    static QFont titleFont();
    static QFont keyFont();
    static QFont monoFont();

    // The opacity of a disabled button's symbol.
    static constexpr double kDisabledOpacity = 0.35;

    QSize sizeHint() const override { return QSize(preferredWidth(), 32); }

    // Everything the button's picture depends on, written to the stream: two buttons that wrote the
    // same bytes look the same. The bar keeps a picture of itself while these stay the same.
    void writeLook(QDataStream& out) const;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followHighlight();
    void paintPrimary(QPainter& p) const;
    void paintSwatch(QPainter& p) const;
    void paintSymbol(QPainter& p) const;

    QString symbol_;
    QColor background_ = Qt::transparent;
    QVariantAnimation* fade_;
};
