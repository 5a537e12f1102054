#include "platform/ScreenGrabber.h"

#include "platform/HostBackend.h"
#include "platform/KWinScreenGrabber.h"
#include "platform/PortalScreenGrabber.h"
#include "platform/WlrScreenGrabber.h"
#include "platform/X11Connection.h"
#include "platform/X11ScreenGrabber.h"

namespace {

// A session that cannot be read: every grab fails with the reason, which the user sees in the
// capture alert.
class NoScreenGrabber final : public ScreenGrabber {
public:
    NoScreenGrabber(QString reason, GrabFailure kind) : reason(std::move(reason)), kind(kind) {}
    GrabScreensResult grabScreens(const std::vector<GrabScreen>&) override { return {{}, reason, kind}; }
    GrabResult grab(const QRect&) override { return {{}, reason, kind}; }
    QString method() const override { return QStringLiteral("none"); }

private:
    QString reason;
    GrabFailure kind;
};

std::unique_ptr<ScreenGrabber> refuse(QString* why, const QString& reason, GrabFailure kind) {
    if (why) *why = reason;
    return std::make_unique<NoScreenGrabber>(reason, kind);
}

std::unique_ptr<ScreenGrabber> x11(QString* why, xcb_connection_t* c) {
    if (why) *why = QStringLiteral("X11 session");
    return std::make_unique<X11ScreenGrabber>(c, X11Connection::rootOf(c));
}

// KWin's own service first on KDE Plasma: KWin keeps screencopy to itself, and its portal gives no
// picture in every session. Then screencopy: it copies each output straight into our memory in a
// few milliseconds, while the portal writes and reads back a PNG file of the whole desktop. The
// portal serves every other compositor (GNOME). A way that fails is named in the reason for the
// next one, so that the log tells why (KWin refusing an uninstalled build, say).
// GNOME's ScreenCast portal is not used, although one frame of a session started with a remembered
// grant comes in a fifth of the Screenshot portal's time on a 3840x2160 monitor: GNOME 43 puts its
// sharing indicator in the top bar as the session starts, so that the frame shows it, and keeps it
// there for at least 5 s after the session has closed.
std::unique_ptr<ScreenGrabber> wayland(QString* why, const QString& forced) {
    QString kwinProblem;
    if (forced.isEmpty() || forced == QLatin1String("kwin")) {
        auto kwin = KWinScreenGrabber::connect(&kwinProblem);
        if (kwin) {
            if (why) *why = forced.isEmpty() ? QStringLiteral("KWin offers ScreenShot2") : QStringLiteral("forced");
            return kwin;
        }
        if (forced == QLatin1String("kwin"))
            return refuse(why, QStringLiteral("KWin ScreenShot2 forced, but ") + kwinProblem,
                          GrabFailure::noWaylandBackend);
    }
    QString wlrProblem;
    if (forced.isEmpty() || forced == QLatin1String("wlr")) {
        auto wlr = WlrScreenGrabber::connect(&wlrProblem);
        if (wlr) {
            if (why)
                *why = forced.isEmpty() ? QStringLiteral("the compositor offers screencopy; ") + kwinProblem
                                        : QStringLiteral("forced");
            return wlr;
        }
        if (forced == QLatin1String("wlr"))
            return refuse(why, QStringLiteral("wlr-screencopy forced, but ") + wlrProblem,
                          GrabFailure::noWaylandBackend);
    }
    QString portalProblem;
    if (!forced.isEmpty() && forced != QLatin1String("portal"))
        return refuse(why, QStringLiteral("the forced backend \"%1\" is not one of a Wayland session").arg(forced),
                      GrabFailure::noWaylandBackend);
    if (PortalScreenGrabber::available(&portalProblem)) {
        if (why)
            *why = forced.isEmpty() ? QStringLiteral("%1; no screencopy (%2)").arg(kwinProblem, wlrProblem)
                                    : QStringLiteral("forced");
        return std::make_unique<PortalScreenGrabber>();
    }
    QString reason = QStringLiteral("this Wayland session offers no way to capture the screen: ");
    for (const QString& problem : {kwinProblem, wlrProblem})
        if (!problem.isEmpty()) reason += problem + QStringLiteral("; ");
    return refuse(why, reason + portalProblem, GrabFailure::noWaylandBackend);
}

}  // namespace

GrabScreensResult ScreenGrabber::grabScreens(const std::vector<GrabScreen>& screens) {
    GrabScreensResult result;
    for (const GrabScreen& screen : screens) {
        GrabResult one = grab(screen.pixels);
        if (!one.ok()) {
            const GrabFailure kind = one.failure == GrabFailure::none ? GrabFailure::failed : one.failure;
            return {{}, QStringLiteral("%1 (%2): %3").arg(screen.name, method(), one.error), kind};
        }
        result.images.push_back(std::move(one.image));
    }
    return result;
}

GrabResult ScreenGrabber::grab(const QRect&) {
    return {{}, QStringLiteral("this grabber takes whole screens only"), GrabFailure::failed};
}

std::unique_ptr<ScreenGrabber> ScreenGrabber::forHost(QString* why) {
    const QString forced = HostBackend::forced();
    if (forced == QLatin1String("null")) return refuse(why, QStringLiteral("forced"), GrabFailure::unsupported);
    xcb_connection_t* c = X11Connection::fromQt();
    switch (HostBackend::session()) {
    case HostBackend::Session::wayland:
        return wayland(why, forced);
    case HostBackend::Session::xwayland:
        // Forcing x11 here is deliberate (a test of the X11 path under Xwayland); without it the
        // user hears why the capture would be black instead of seeing it.
        if (forced == QLatin1String("x11") && c) return x11(why, c);
        return refuse(why,
                      QStringLiteral("Qt runs on X11 (xcb) inside a Wayland session: an X11 grab would show only "
                                     "the windows of X11 programs and leave the rest black"),
                      GrabFailure::xwayland);
    case HostBackend::Session::x11:
        if (c) return x11(why, c);
        break;
    case HostBackend::Session::other:
        break;
    }
    return refuse(why, QStringLiteral("no X11 display and no Wayland session: this session cannot be captured"),
                  GrabFailure::unsupported);
}
