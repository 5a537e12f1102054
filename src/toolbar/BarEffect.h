#pragma once

#include <QByteArray>
#include <QGraphicsEffect>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// What the bar draws around and over itself: a blurred shadow of its rounded shape (black at
// alpha 0.55, blur radius 20 pt, falling 10 pt downwards) and one opacity for the bar and its
// shadow together. The shadow is made once per bar size, not per frame.
class BarEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr double kBlur = 20;
    static constexpr double kDrop = 10;
    static constexpr double kShadowAlpha = 0.55;
    // How long after a repaint that found the picture out of date a new one is made: a hover's
    // fade changes the look for a tenth of a second, and one picture a tenth of a second costs
    // no more than a repaint.
    static constexpr int kSettleMs = 100;

    explicit BarEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // The widget the effect is set on, and what its picture depends on (see Bar::look): once the
    // look has stayed the same for a moment, a picture of the widget is made, and while the look
    // stays the same the widget is copied from it instead of painting itself again. Without a look
    // to follow, the widget paints itself on every repaint.
    void followLook(QWidget* source, std::function<QByteArray()> look);

    // The shadow of a rounded rectangle of the given size, padded by the blur on every side, at
    // the given pixels per point.
    static QImage shadowFor(QSizeF size, double cornerRadius, double scale);

protected:
    void draw(QPainter* painter) override;

private:
    qreal opacity_ = 1.0;
    QImage shadow_;
    QSizeF shadowSize_;
    void makePicture();

    QPointer<QWidget> source_;
    std::function<QByteArray()> look_;
    QByteArray pictureLook_;
    QPixmap picture_;
    double pictureScale_ = 1;
    bool makingPicture_ = false;
    QTimer settle_;
};
