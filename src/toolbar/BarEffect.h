#pragma once

#include <QGraphicsEffect>
#include <QImage>

// What the bar draws around and over itself: a blurred shadow of its rounded shape (black at
// alpha 0.55, blur radius 20 pt, falling 10 pt downwards) and one opacity for the bar and its
// shadow together. The shadow is made once per bar size, not per frame.
class BarEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr double kBlur = 20;
    static constexpr double kDrop = 10;
    static constexpr double kShadowAlpha = 0.55;

    explicit BarEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // The shadow of a rounded rectangle of the given size, padded by the blur on every side, at
    // the given pixels per point.
    static QImage shadowFor(QSizeF size, double cornerRadius, double scale);

protected:
    void draw(QPainter* painter) override;

private:
    qreal opacity_ = 1.0;
    QImage shadow_;
    QSizeF shadowSize_;
};
