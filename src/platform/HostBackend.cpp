#include "platform/HostBackend.h"

#include <QGuiApplication>

#include <wayland-client.h>

namespace HostBackend {

QString forced() { return qEnvironmentVariable("GLIMMERLY_BACKEND").trimmed().toLower(); }

bool nullServices() { return forced() == QLatin1String("null"); }

namespace {

// True when a Wayland compositor answers on WAYLAND_DISPLAY. The variable alone is not enough: a
// stale value (a terminal kept from an earlier session, an ssh login) names no live compositor.
bool compositorAnswers() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    wl_display_disconnect(display);
    return true;
}

}  // namespace

Session session() {
    if (!qGuiApp) return Session::other;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return Session::wayland;
    if (platform == QLatin1String("xcb")) return compositorAnswers() ? Session::xwayland : Session::x11;
    return Session::other;
}

QString sessionName(Session s) {
    switch (s) {
    case Session::x11:
        return QStringLiteral("x11");
    case Session::wayland:
        return QStringLiteral("wayland");
    case Session::xwayland:
        return QStringLiteral("xwayland");
    case Session::other:
        break;
    }
    return QStringLiteral("other");
}

}  // namespace HostBackend
