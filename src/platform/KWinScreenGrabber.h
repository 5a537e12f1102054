#pragma once

#include "platform/ScreenGrabber.h"

#include <memory>

// Grabs the outputs of KDE Plasma's compositor through KWin's own screenshot service
// (org.kde.KWin.ScreenShot2 on the session bus): one CaptureScreen request per output, at the
// output's native resolution and without the pointer, each answered with the raw pixels written
// into a pipe of ours and their layout (width, height, stride, QImage format) in the reply.
//
// KWin serves only programs it trusts: it resolves the caller's executable (/proc/PID/exe) and looks
// for an installed desktop file whose whole Exec value is that path and which lists the interface in
// X-KDE-DBUS-Restricted-Interfaces. The package and the bundle install such a file; a build tree
// has none, and then connect() says so and another way is used.
class KWinScreenGrabber final : public ScreenGrabber {
public:
    // Null, with the reason, when the session has no KWin, its KWin has no ScreenShot2, or KWin
    // refuses this program (a one-pixel request finds out).
    static std::unique_ptr<KWinScreenGrabber> connect(QString* problem);

    // How long one grab may take before it counts as failed.
    explicit KWinScreenGrabber(int timeoutMs = 5000) : timeoutMs(timeoutMs) {}

    GrabScreensResult grabScreens(const std::vector<GrabScreen>& screens) override;
    QString method() const override { return QStringLiteral("kwin-screenshot2"); }
    // Only D-Bus calls and pipe reads: no event loop of the GUI thread takes part.
    bool grabsOffThread() const override { return true; }

private:
    int timeoutMs;
};
