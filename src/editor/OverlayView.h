#pragma once

#include "capture/ScreenShot.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

class CaptureSession;

// Placeholder editor view: paints the frozen capture 1:1 and ends the session on Escape.
// The editor proper replaces this file; the session relies only on what is declared here.
struct Annotation {};

class OverlayView : public QWidget {
    Q_OBJECT
public:
    OverlayView(const ScreenShot& shot, CaptureSession* session, QWidget* parent = nullptr);

    void commitText() {}
    void placeBars() {}

    ScreenShot shot;
    QPointer<CaptureSession> session;
    std::optional<QRectF> selection;
    std::vector<Annotation> annotations;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
