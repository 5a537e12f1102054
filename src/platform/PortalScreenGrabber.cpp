#include "platform/PortalScreenGrabber.h"

#include "platform/ScreenshotPermission.h"
#include "platform/WaylandOutputs.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

QString prefixed(const QString& message) { return QStringLiteral("Screenshot portal: ") + message; }

}  // namespace

bool PortalScreenGrabber::available(QString* problem) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *problem = QStringLiteral("no D-Bus session bus");
        return false;
    }
    // Asking for the interface's version starts the portal when it is only activatable.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << screenshotInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *problem = prefixed(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
        return false;
    }
    return true;
}

PortalScreenGrabber::PortalScreenGrabber(int timeout) : timeoutMs(timeout) {}

void PortalScreenGrabber::response(uint code, const QVariantMap& values) {
    answered = true;
    answer = code;
    results = values;
    if (waiting) waiting->quit();
}

GrabScreensResult PortalScreenGrabber::grabScreens(const std::vector<GrabScreen>& screens) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return {{}, prefixed(QStringLiteral("no D-Bus session bus")), GrabFailure::failed};
    // The request object's path is known before the call (the sender's name and our token), so the
    // answer cannot arrive before we listen for it. Only the portal's own answers are heard: the
    // connection is bound to the portal's bus name, and Qt drops signals from any other sender.
    const QString token = QStringLiteral("glimmerly%1").arg(++requests);
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    answered = false;
    results.clear();
    bus.connect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                SLOT(response(uint, QVariantMap)));

    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface, QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false},
                        {QStringLiteral("modal"), false}};
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                       SLOT(response(uint, QVariantMap)));
        return {{},
                prefixed(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()),
                GrabFailure::failed};
    }
    // Older portals answer on a path of their own making.
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != requestPath) {
        bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                       SLOT(response(uint, QVariantMap)));
        bus.connect(portalService, handle, requestInterface, QStringLiteral("Response"), this,
                    SLOT(response(uint, QVariantMap)));
    }
    if (!answered) {
        // The answer comes as a signal; the triggers that arrive meanwhile find the agent busy.
        QEventLoop wait;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
        timer.start(timeoutMs);
        waiting = &wait;
        wait.exec();
        waiting = nullptr;
    }
    bus.disconnect(portalService, handle.isEmpty() ? requestPath : handle, requestInterface, QStringLiteral("Response"),
                   this, SLOT(response(uint, QVariantMap)));
    if (!answered) {
        // Without an answer kept in the store, the desktop may have asked the user, who did not
        // answer in time; an answer given now no longer counts.
        const bool asked = ScreenshotPermission::lookup() == ScreenshotPermission::Stored::nothing;
        return {{},
                prefixed(QStringLiteral("no answer within %1 s%2")
                             .arg(timeoutMs / 1000)
                             .arg(asked ? QStringLiteral(" (the permission store keeps no answer on screenshots: "
                                                         "the desktop may have asked, and nobody answered in time)")
                                        : QString())),
                asked ? GrabFailure::unanswered : GrabFailure::failed};
    }
    if (answer == 1)
        return {{}, prefixed(QStringLiteral("the request was refused (response 1, cancelled)")), GrabFailure::denied};
    if (answer != 0) {
        // GNOME answers 2 both when the user chooses Deny and, from then on, at once to every
        // request, having kept that "no".
        if (ScreenshotPermission::lookup() == ScreenshotPermission::Stored::refused)
            return {{},
                    prefixed(QStringLiteral("the desktop keeps a refusal of screenshots by programs outside a sandbox "
                                            "(response %1; permission store: screenshot, screenshot: no)")
                                 .arg(answer)),
                    GrabFailure::refusalKept};
        return {{},
                prefixed(QStringLiteral("the request ended without a picture (response %1)").arg(answer)),
                GrabFailure::failed};
    }

    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile())
        return {{},
                prefixed(QStringLiteral("the answer names no local file (%1)").arg(uri.toDisplayString())),
                GrabFailure::failed};
    // The portal writes the picture to a file that the next request overwrites (or, on some
    // desktops, into the user's pictures); it is read now and removed, so that no copy of the
    // screen stays behind that the user did not ask for.
    const QString file = uri.toLocalFile();
    // A desktop of several 4K outputs composed at scale 2 is larger than Qt's default limit for one
    // decoded image (256 MB).
    QImageReader reader(file);
    reader.setAllocationLimit(2048);
    const QImage desktop = reader.read();
    if (desktop.isNull())
        return {{},
                prefixed(QStringLiteral("the picture %1 cannot be read (%2)").arg(file, reader.errorString())),
                GrabFailure::failed};
    QFile::remove(file);
    // The picture shows every screen, also when only some are asked for.
    QRect layout;
    for (const GrabScreen& screen : WaylandOutputs::screens(QGuiApplication::screens()))
        layout = layout.united(screen.placeInDesktop());
    return cut(desktop, screens, layout);
}

GrabScreensResult PortalScreenGrabber::cut(const QImage& desktop, const std::vector<GrabScreen>& screens,
                                           QRect layout) {
    if (layout.isEmpty())
        for (const GrabScreen& s : screens) layout = layout.united(s.placeInDesktop());
    if (layout.isEmpty() || desktop.isNull())
        return {{}, prefixed(QStringLiteral("nothing to cut")), GrabFailure::failed};
    const double fx = double(desktop.width()) / layout.width();
    const double fy = double(desktop.height()) / layout.height();
    if (std::abs(fx - fy) > 0.01 * std::max(fx, fy))
        return {{},
                prefixed(QStringLiteral("the picture (%1x%2) does not have the desktop's shape (%3x%4)")
                             .arg(desktop.width())
                             .arg(desktop.height())
                             .arg(layout.width())
                             .arg(layout.height())),
                GrabFailure::failed};
    GrabScreensResult result;
    for (const GrabScreen& s : screens) {
        const QRect g = s.placeInDesktop().translated(-layout.topLeft());
        const QRect source(
            QPoint(int(std::lround(g.x() * fx)), int(std::lround(g.y() * fy))),
            QPoint(int(std::lround((g.x() + g.width()) * fx)) - 1, int(std::lround((g.y() + g.height()) * fy)) - 1));
        const QSize wanted(int(std::floor(s.geometry.width() * s.scale)),
                           int(std::floor(s.geometry.height() * s.scale)));
        QImage image = desktop.copy(source);
        if (image.size() != wanted) image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        result.images.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
    return result;
}
