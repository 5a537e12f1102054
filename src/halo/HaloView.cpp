#include "halo/HaloView.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

HaloView::HaloView(QWidget* parent, bool reduceMotion) : QWidget(parent), reduceMotion_(reduceMotion) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(kFrameMs);
    connect(&frames_, &QTimer::timeout, this, &HaloView::tick);
    if (parent) resize(parent->size());
    hide();
}

void HaloView::update(const std::optional<QRectF>& rect) {
    if (!HaloGeometry::usable(rect)) {
        viewRect_.reset();
        fitted_.reset();
        hide();
        frames_.stop();
        return;
    }
    if (rect != viewRect_ || !renderer_.prepared()) {
        const QRegion previous = fitted_ ? renderer_.band(reach()) : QRegion();
        viewRect_ = rect;
        // The editor's y grows upwards; the widget's downwards.
        fitted_ = QRectF(rect->x(), height() - rect->y() - rect->height(), rect->width(), rect->height());
        renderer_.prepare(*fitted_, size(), handleRadius_);
        renderer_.render(angle(), pulseState(), reach());
        QWidget::update(previous + renderer_.band(reach()));
    }
    show();
    startSpin();
    scheduleFrames();
}

void HaloView::startSpin() {
    if (animating_ || reduceMotion_) return;
    animating_ = true;
    clock_.start();
    frozenSeconds_ = 0;
}

double HaloView::turnSeconds() const {
    if (!animating_) return 0;
    if (paused_) return frozenSeconds_;
    return frozenSeconds_ + double(clock_.nsecsElapsed()) / 1e9;
}

double HaloView::angle() const { return HaloGeometry::startAngle(turnSeconds()); }

HaloGeometry::PulseState HaloView::pulseState() const {
    if (!pulseClock_) return {};
    return HaloGeometry::pulseAt(double(pulseClock_->nsecsElapsed()) / 1e9, pulseStrong_);
}

double HaloView::frameReach() const {
    if (pulseClock_ || frame_ % kOuterEvery == 0) return reach();
    return HaloGeometry::kNearReach;
}

double HaloView::reach() const { return pulseClock_ ? HaloGeometry::kReach : HaloGeometry::kRestReach; }

void HaloView::setPaused(bool paused) {
    if (!animating_ || paused == paused_) return;
    if (paused) {
        frozenSeconds_ = turnSeconds();
        paused_ = true;
    } else {
        paused_ = false;
        clock_.start();
    }
    scheduleFrames();
}

void HaloView::pulse(bool strong) {
    if (isHidden() || reduceMotion_) return;
    pulseStrong_ = strong;
    pulseClock_.emplace();
    pulseClock_->start();
    scheduleFrames();
}

// Frames run while something moves on screen: the turn (not paused) or a pulse.
void HaloView::scheduleFrames() {
    const bool pulsing = pulseClock_.has_value();
    const bool moving = !isHidden() && ((animating_ && !paused_) || pulsing);
    if (moving && !frames_.isActive())
        frames_.start();
    else if (!moving)
        frames_.stop();
}

void HaloView::tick() {
    // The last frame of a pulse still clears its widest glow.
    const bool wasPulsing = pulseClock_.has_value();
    if (pulseClock_ && double(pulseClock_->nsecsElapsed()) / 1e9 >= HaloGeometry::pulseSeconds(pulseStrong_))
        pulseClock_.reset();
    ++frame_;
    const double now = wasPulsing ? HaloGeometry::kReach : frameReach();
    renderer_.render(angle(), pulseState(), now);
    QWidget::update(renderer_.band(now));
    scheduleFrames();
}

void HaloView::resizeEvent(QResizeEvent*) {
    if (!viewRect_) return;
    const auto rect = viewRect_;
    viewRect_.reset();
    update(rect);
}

void HaloView::paintEvent(QPaintEvent* event) {
    if (!fitted_) return;
    QPainter p(this);
    renderer_.paint(p, event->region());
}
