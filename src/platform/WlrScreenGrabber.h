#pragma once

#include "platform/ScreenGrabber.h"

#include <memory>

// Grabs the outputs of a wlroots compositor (sway, Hyprland, river, labwc...) through its screencopy
// protocol, on a Wayland connection of its own: every output is copied at once, straight into a
// shared-memory buffer that the returned image then holds, at the output's full pixel resolution
// and without the pointer; the output's transform is undone so the image is upright. The buffers
// are kept for the next grab of the same outputs (each reused once the image made of it is
// released) until trim().
class WlrScreenGrabber final : public ScreenGrabber {
public:
    // Null, with the reason, when there is no compositor or it offers no screencopy.
    static std::unique_ptr<WlrScreenGrabber> connect(QString* problem);
    ~WlrScreenGrabber() override;

    GrabScreensResult grabScreens(const std::vector<GrabScreen>& screens) override;
    QString method() const override { return QStringLiteral("wlr-screencopy"); }
    void trim() override;
    // Its connection is its own, dispatched by the grab itself, and its buffers may be let go of on
    // any thread.
    bool grabsOffThread() const override { return true; }
    // How many buffers are kept for the next grab.
    int keptBuffers() const;

    struct Connection;

private:
    explicit WlrScreenGrabber(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> wayland;
};
