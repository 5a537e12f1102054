#pragma once

#include "halo/HaloRenderer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <optional>

// The glowing ring around the editor's selection: a 2-pt line on the selection's outer edge and a
// glow fading outwards from it, both in a conic gradient that turns once every 7 seconds. It flares
// briefly on a new selection (gentle) and after a copy (strong), and freezes while the user draws.
// With the desktop's reduced motion it shows still and never pulses.
//
// It covers the whole editor and takes no mouse event: every click goes through to the editor. It
// never paints inside the selection. Its pixels are prepared once per selection (HaloRenderer);
// each frame repaints only the band around the selection.
class HaloView : public QWidget {
    Q_OBJECT
public:
    // About 15 frames a second: the gradient turns 3.4 degrees per frame, which reads as smooth on a soft
    // glow, and every fourth frame repaints the faint outer glow too. That keeps the agent's share
    // of a core small while a selection sits on screen; a pulse repaints all of it every frame.
    static constexpr int kFrameMs = 66;
    static constexpr int kOuterEvery = 4;

    HaloView(QWidget* parent, bool reduceMotion);

    // The selection in the editor's view coordinates (points, y up); nothing or a selection not
    // wider and higher than 2 points hides the halo.
    using QWidget::update;
    void update(const std::optional<QRectF>& rect);
    void setPaused(bool paused);
    // Discs of this radius around the selection's corners and edge middles stay clear, so that the
    // editor's handles show on top of the glow.
    void setHandleRadius(double radius) { handleRadius_ = radius; }
    void pulse(bool strong);

    bool animating() const { return animating_; }
    bool paused() const { return paused_; }
    bool reduceMotion() const { return reduceMotion_; }
    // Where the gradient's first colour points now (radians, y up; straight up at rest).
    double angle() const;
    // The ring factor and glow opacity now.
    HaloGeometry::PulseState pulseState() const;
    // The selection the halo fits, in widget coordinates.
    const std::optional<QRectF>& fitted() const { return fitted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startSpin();
    void tick();
    void scheduleFrames();
    double turnSeconds() const;
    // How far from the selection the halo paints now, and in this frame.
    double reach() const;
    double frameReach() const;

    const bool reduceMotion_;
    bool animating_ = false;
    bool paused_ = false;
    QElapsedTimer clock_;
    double frozenSeconds_ = 0;  // the turn's time when paused, or its offset when running
    std::optional<QElapsedTimer> pulseClock_;
    bool pulseStrong_ = false;
    std::optional<QRectF> fitted_;
    std::optional<QRectF> viewRect_;
    HaloRenderer renderer_;
    double handleRadius_ = 0;
    int frame_ = 0;
    QTimer frames_;
};
