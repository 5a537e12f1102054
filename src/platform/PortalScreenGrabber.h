#pragma once

#include "platform/ScreenGrabber.h"

#include <QObject>
#include <QVariantMap>

class QEventLoop;

// Grabs through the desktop's Screenshot portal (org.freedesktop.portal.Screenshot on the session
// bus), the one way GNOME and KDE let a program read the screen: one non-interactive request, one
// picture of the whole desktop as a file, which is read at once, removed, and cut into the screens
// by their place in Qt's layout. The portal may ask the user first (GNOME does, once, and keeps the
// answer in the permission store): a refusal is a denied grab, a kept "no" one whose remedy is to
// forget it, and a question left unanswered past the portal's own limit one that may be tried again.
class PortalScreenGrabber final : public QObject, public ScreenGrabber {
    Q_OBJECT
public:
    // True when the session bus has (or can start) the portal and it offers the Screenshot
    // interface; otherwise false with the reason.
    static bool available(QString* problem);

    // xdg-desktop-portal waits this long (D-Bus's default call timeout) for its desktop's backend,
    // also while the desktop's question is on screen, and then drops the request without ever
    // answering it: waiting longer cannot help.
    static constexpr int portalLimitMs = 25000;
    // How long an answer may take: the portal's limit and a moment for the answer's way back.
    explicit PortalScreenGrabber(int timeoutMs = portalLimitMs + 1000);

    GrabScreensResult grabScreens(const std::vector<GrabScreen>& screens) override;
    QString method() const override { return QStringLiteral("portal"); }

    // The screens' images cut out of one picture of the whole desktop, whose pixels may be at any
    // uniform scale of Qt's layout (a compositor composes outputs of mixed scales at the largest).
    // `layout` is the bounding box of every screen in Qt's coordinates; empty, that of `screens`.
    static GrabScreensResult cut(const QImage& desktop, const std::vector<GrabScreen>& screens, QRect layout = {});

private slots:
    void response(uint code, const QVariantMap& results);

private:
    int timeoutMs;
    int requests = 0;
    bool answered = false;
    uint answer = 0;
    QVariantMap results;
    QEventLoop* waiting = nullptr;
};
