#include "toolbar/Bar.h"

#include "toolbar/BarButton.h"
#include "toolbar/BarEffect.h"
#include "toolbar/BarLayout.h"
#include "ui/Theme.h"

#include <QDataStream>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

const QString kSeparatorName = QStringLiteral("sep");

// A 1 × 18 line in the border colour between groups of buttons.
class Separator : public QWidget {
public:
    explicit Separator(QWidget* parent) : QWidget(parent) {
        setObjectName(kSeparatorName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::barBorder()); }
};

// The dark palette the bar's tooltips and any platform-drawn part use, whatever the desktop's.
QPalette darkPalette() {
    QPalette palette;
    const QColor background = Theme::barBackground().toRgb();
    const QColor text = Theme::icon();
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::ToolTipBase})
        palette.setColor(role, QColor(background.red(), background.green(), background.blue()));
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::ToolTipText})
        palette.setColor(role, text);
    return palette;
}

}  // namespace

Bar::Bar(QWidget* parent)
    : QWidget(parent), effect_(new BarEffect(this)), fade_(new QPropertyAnimation(this, "opacity", this)) {
    effect_->followLook(this, [this] { return look(); });
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(darkPalette());
    setCursor(Qt::ArrowCursor);
    setGraphicsEffect(effect_);
    layoutButtons();
}

void Bar::addButton(BarButton* button) {
    button->setParent(this);
    button->show();
    buttons_.push_back(button);
    layoutButtons();
}

void Bar::addSeparator() {
    (new Separator(this))->show();
    layoutButtons();
}

void Bar::layoutButtons() {
    std::vector<BarLayout::Item> items;
    std::vector<QWidget*> children;
    for (QObject* child : QObject::children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) continue;
        if (widget->objectName() == kSeparatorName) {
            widget->setVisible(separatorsShown_);
            if (!separatorsShown_) continue;
            children.push_back(widget);
            items.push_back({.separator = true});
            continue;
        }
        // A button its owner has hidden takes no room.
        if (widget->isHidden()) continue;
        children.push_back(widget);
        if (auto* button = qobject_cast<BarButton*>(widget))
            items.push_back({.width = double(button->preferredWidth())});
        else
            items.push_back({});
    }
    const BarLayout::Layout layout = BarLayout::layout(items);
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->setGeometry(layout.frames[i].toRect());
    resize(layout.size.toSize());
    update();
}

QByteArray Bar::look() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << size();
    for (QObject* child : QObject::children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || widget->isHidden()) continue;
        out << widget->geometry();
        if (auto* button = qobject_cast<BarButton*>(widget)) button->writeLook(out);
    }
    return bytes;
}

qreal Bar::opacity() const { return effect_->opacity(); }

void Bar::setOpacity(qreal opacity) { effect_->setOpacity(opacity); }

void Bar::fadeTo(qreal target, int milliseconds) {
    if (fade_->state() == QAbstractAnimation::Running && fade_->endValue().toReal() == target) return;
    fade_->stop();
    if (opacity() == target) return;
    fade_->setDuration(milliseconds);
    fade_->setStartValue(opacity());
    fade_->setEndValue(target);
    fade_->start();
}

void Bar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, BarLayout::kCornerRadius, BarLayout::kCornerRadius);
    // The background, then the gradient from the top colour down to the background colour over it.
    p.fillPath(shape, Theme::barBackground());
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, Theme::barTop());
    fill.setColorAt(1, Theme::barBackground());
    p.fillPath(shape, fill);
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), BarLayout::kCornerRadius - 0.5,
                          BarLayout::kCornerRadius - 0.5);
    p.strokePath(border, QPen(Theme::barBorder(), 1));
    p.fillRect(BarLayout::edgeFrame(bounds.size()), QColor::fromRgbF(1, 1, 1, 0.12f));
}

// Presses between the buttons stop here: the editor underneath would start a selection.
void Bar::mousePressEvent(QMouseEvent* event) { event->accept(); }
void Bar::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void Bar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void Bar::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
