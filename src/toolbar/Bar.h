#pragma once

#include <QWidget>
#include <vector>

class BarButton;
class BarEffect;
class QPropertyAnimation;

// The floating toolbar: a dark, slightly translucent rounded strip of BarButtons and separators,
// with a soft shadow falling downwards. It always looks dark, whatever the desktop's theme, and it
// swallows presses on its own background so that they never reach the editor underneath.
class Bar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    explicit Bar(QWidget* parent = nullptr);

    // Appends a button (the bar owns it) or a separator, then lays the bar out again.
    void addButton(BarButton* button);
    void addSeparator();
    // Positions every child from the left and resizes the bar to fit them.
    void layoutButtons();
    // Separators take room a narrow display may not have: hidden, they take none.
    void setSeparatorsShown(bool shown) { separatorsShown_ = shown; }
    bool separatorsShown() const { return separatorsShown_; }

    const std::vector<BarButton*>& buttons() const { return buttons_; }
    // What the bar's picture depends on: its size, and the place and look of every child shown.
    QByteArray look() const;

    // The bar's opacity, shadow included, and a fade to a target over a duration (nothing when it
    // is there already).
    qreal opacity() const;
    void setOpacity(qreal opacity);
    void fadeTo(qreal target, int milliseconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool separatorsShown_ = true;
    std::vector<BarButton*> buttons_;
    BarEffect* effect_;
    QPropertyAnimation* fade_;
};
