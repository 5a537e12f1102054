#include "toolbar/BarButton.h"

#include "toolbar/BarLayout.h"
#include "toolbar/Icons.h"
#include "ui/Theme.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>
#include <cmath>

namespace {

constexpr int kFastMs = 60;
constexpr int kSlowMs = 120;
constexpr double kPrimaryInset = 12;   // from the left edge to the symbol of a titled button
constexpr double kSymbolGap = 7;       // from the symbol to the title
constexpr double kTitleGap = 8;        // from the title to the key-hint badge
constexpr double kGradientAngle = 20;  // degrees above the horizontal, rising to the right

QFont barFont(int pixels, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double textWidth(const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); }

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

}  // namespace

BarButton::BarButton(const QString& symbol, const QString& toolTip, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), fade_(new QVariantAnimation(this)) {
    setToolTip(toolTip);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    resize(32, 32);
    fade_->setEasingCurve(QEasingCurve::OutQuad);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        background_ = value.value<QColor>();
        update();
    });
}

// Qt draws every tooltip with one application-wide palette, the desktop's (light yellow on most),
// not the palette of the widget it is for: the bar's buttons hand it their own dark colours first
// (each set, since a palette's unset roles fall back to the desktop's). The editor's buttons are
// the program's only widgets with tooltips.
bool BarButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        QPalette tip = QToolTip::palette();
        for (const auto role : {QPalette::ToolTipBase, QPalette::ToolTipText, QPalette::Window, QPalette::WindowText})
            tip.setColor(role, palette().color(role));
        QToolTip::setPalette(tip);
    }
    return QAbstractButton::event(event);
}

QFont BarButton::titleFont() { return barFont(13, QFont::DemiBold); }
QFont BarButton::keyFont() { return barFont(11, QFont::DemiBold); }
// The system sans faces on Linux (DejaVu, Cantarell, Noto) have digits of one width already; 11.5
// points rounds to 12 pixels, since Qt 6.4 sizes fonts in whole pixels.
QFont BarButton::monoFont() { return barFont(12, QFont::DemiBold); }

int BarButton::preferredWidth() const {
    double width = BarLayout::kButtonSide;
    if (isPrimary && label) {
        width = BarLayout::primaryWidth(textWidth(*label, titleFont()),
                                        keyHint ? std::optional(textWidth(*keyHint, keyFont())) : std::nullopt);
    } else if (swatch && widthLabel) {
        width = BarLayout::swatchWidth(textWidth(*widthLabel, monoFont()));
    }
    return int(std::ceil(width - 1e-6));
}

QColor BarButton::targetBackground(bool primary, bool active, bool pressed_, bool hovering_) {
    if (primary) return Qt::transparent;
    if (active && pressed_) return Theme::activePressedFill();
    if (active) return Theme::activeFill();
    if (pressed_) return Theme::pressFill();
    if (hovering_) return Theme::hoverFill();
    return Qt::transparent;
}

QColor BarButton::tint(bool primary, bool active, bool hovering_) {
    return (active || primary || hovering_) ? Theme::iconHover() : Theme::icon();
}

void BarButton::refresh(bool fast) {
    const QColor target = targetBackground(isPrimary, isActive, pressed, hovering);
    fade_->stop();
    if (background_ != target) {
        // A transparent end takes the other end's hue, so that a fade to clear does not pass
        // through black.
        QColor from = background_, to = target;
        if (from.alpha() == 0) from = QColor(to.red(), to.green(), to.blue(), 0);
        if (to.alpha() == 0) to = QColor(from.red(), from.green(), from.blue(), 0);
        fade_->setDuration(fast ? kFastMs : kSlowMs);
        fade_->setStartValue(from);
        fade_->setEndValue(to);
        fade_->start();
    }
    update();
}

void BarButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // A button disabled under the pointer hears of no leaving: it drops its hover look now.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && (hovering || pressed)) {
        hovering = false;
        pressed = false;
        refresh(false);
    }
    if (event->type() == QEvent::EnabledChange) update();
}

void BarButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovering = true;
    refresh(false);
}

void BarButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering = false;
    refresh(false);
}

void BarButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    followHighlight();
}

void BarButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    followHighlight();
}

void BarButton::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractButton::mouseReleaseEvent(event);
    followHighlight();
}

// The button is down while the mouse is held on it; dragging off and back toggles it.
void BarButton::followHighlight() {
    if (pressed == isDown()) return;
    pressed = isDown();
    refresh(true);
}

// Every field and state that the paint functions below read, the size and the symbol's tint
// included; a new one must be written here too, or the bar would keep showing an old picture.
void BarButton::writeLook(QDataStream& out) const {
    auto optional = [&out](const auto& value) {
        out << value.has_value();
        if (value) out << *value;
    };
    out << symbol_ << isPrimary << isActive << isEnabled() << hovering << pressed << background_ << symbolTurn
        << size();
    optional(swatch);
    optional(widthLabel);
    optional(label);
    optional(keyHint);
    optional(dotColor);
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (isPrimary) {
        paintPrimary(p);
        return;
    }
    if (background_.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(bounds, BarLayout::kButtonRadius, BarLayout::kButtonRadius);
        p.fillPath(path, background_);
    }
    if (isActive) {
        QPainterPath border;
        border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), BarLayout::kButtonRadius - 0.5,
                              BarLayout::kButtonRadius - 0.5);
        p.strokePath(border, QPen(white(0.14), 1));
    }
    if (swatch) {
        paintSwatch(p);
        return;
    }
    paintSymbol(p);
    if (isActive && dotColor) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dotColor);
        p.drawEllipse(QRectF(bounds.center().x() - 2, bounds.bottom() - 2 - 4, 4, 4));
    }
}

void BarButton::paintSymbol(QPainter& p) const {
    const QImage image = Icons::tinted(symbol_, tint(isPrimary, isActive, hovering), devicePixelRatioF());
    if (image.isNull()) return;
    const QRectF bounds = rect();
    // A command that has nothing to do now shows its symbol faded and takes no clicks.
    if (!isEnabled()) p.setOpacity(kDisabledOpacity);
    if (symbolTurn != 0) {
        p.save();
        p.translate(bounds.center());
        p.rotate(symbolTurn);
        p.translate(-bounds.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    p.drawImage(QPointF(bounds.center().x() - Icons::kSide / 2, bounds.center().y() - Icons::kSide / 2), image);
    if (symbolTurn != 0) p.restore();
}

void BarButton::paintSwatch(QPainter& p) const {
    const QRectF bounds = rect();
    const QRectF circle(bounds.left() + 10, bounds.center().y() - 7, 14, 14);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white(0.9), 1.5));
    p.drawEllipse(circle.adjusted(-2.5, -2.5, 2.5, 2.5));
    p.setPen(Qt::NoPen);
    p.setBrush(*swatch);
    p.drawEllipse(circle);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white(0.25), 1));
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (widthLabel) {
        p.setFont(monoFont());
        p.setPen(hovering ? Theme::iconHover() : Theme::icon());
        const QRectF text(circle.right() + 9, bounds.top(), bounds.width(), bounds.height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, *widthLabel);
    }
}

void BarButton::paintPrimary(QPainter& p) const {
    const QRectF bounds = rect();
    QPainterPath path;
    path.addRoundedRect(bounds, BarLayout::kButtonRadius, BarLayout::kButtonRadius);

    // The axis rises 20° to the right (y grows downwards here), long enough for the gradient to
    // span the whole button along it.
    const double angle = kGradientAngle * M_PI / 180;
    const QPointF axis(std::cos(angle), -std::sin(angle));
    const double half = (bounds.width() * std::cos(angle) + bounds.height() * std::sin(angle)) / 2;
    QLinearGradient fill(bounds.center() - axis * half, bounds.center() + axis * half);
    const QList<QColor>& colours = Theme::primaryGradient();
    for (qsizetype i = 0; i < colours.size(); ++i) fill.setColorAt(double(i) / double(colours.size() - 1), colours[i]);
    p.fillPath(path, fill);

    p.save();
    p.setClipPath(path);
    QLinearGradient shine(QPointF(0, bounds.center().y()), QPointF(0, bounds.top()));
    shine.setColorAt(0, white(0.24));
    shine.setColorAt(1, white(0));
    p.fillRect(QRectF(bounds.left(), bounds.top(), bounds.width(), bounds.height() / 2), shine);
    if (pressed)
        p.fillRect(bounds, QColor::fromRgbF(0, 0, 0, 0.16f));
    else if (hovering)
        p.fillRect(bounds, white(0.08));
    p.restore();

    const QImage image = Icons::tinted(symbol_, Qt::white, devicePixelRatioF());
    double x = label ? bounds.left() + kPrimaryInset : bounds.center().x() - Icons::kSide / 2;
    if (!image.isNull()) {
        p.drawImage(QPointF(x, bounds.center().y() - Icons::kSide / 2), image);
        x += Icons::kSide + kSymbolGap;
    }
    if (label) {
        p.setFont(titleFont());
        p.setPen(Qt::white);
        p.drawText(QRectF(x, bounds.top(), bounds.width(), bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, *label);
        x += textWidth(*label, titleFont()) + kTitleGap;
    }
    if (keyHint) {
        const QFontMetricsF metrics(keyFont());
        const double kw = metrics.horizontalAdvance(*keyHint), kh = metrics.height();
        const QRectF badge(x, bounds.center().y() - (kh + 4) / 2, kw + 10, kh + 4);
        QPainterPath rounded;
        rounded.addRoundedRect(badge, 5, 5);
        p.fillPath(rounded, white(0.2));
        p.setFont(keyFont());
        p.setPen(white(0.92));
        p.drawText(QRectF(badge.left() + 5, badge.top() + 2, kw + 1, kh), Qt::AlignLeft | Qt::AlignTop, *keyHint);
    }
}
