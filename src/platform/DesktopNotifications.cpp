#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <algorithm>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The action's keys: "default" is the one a click on the notification itself chooses; desktops
// draw a button only for the others.
const QString clickKey = QStringLiteral("default");
const QString buttonKey = QStringLiteral("abrir");
const QString desktopEntry = QStringLiteral("app.glimmerly.Glimmerly");
// The service decides how long a notification stays (-1).
constexpr int serviceTimeout = -1;
// Far more than can be on screen at once.
constexpr std::size_t kept = 16;

}  // namespace

DesktopNotifications* DesktopNotifications::instance() {
    // Owned by the application object, so that it goes before the bus connection does.
    static DesktopNotifications* one = [] {
        auto* made = new DesktopNotifications;
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return one;
}

bool DesktopNotifications::listen() {
    if (listening) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    listening =
        bus.isConnected()
        && bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                       SLOT(actionInvoked(uint, QString)))
        && bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
    return listening;
}

void DesktopNotifications::notify(const QString& summary, const QString& body, const QString& actionLabel,
                                  std::function<void()> chosen, std::function<void(bool)> shown) {
    DesktopNotifications* self = instance();
    if (!self->listen()) {
        shown(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << QCoreApplication::applicationName() << uint(0) << desktopEntry << summary << body
         << QStringList{clickKey, actionLabel, buttonKey, actionLabel}
         << QVariantMap{{QStringLiteral("desktop-entry"), desktopEntry}} << serviceTimeout;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), self);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, self,
                     [self, watcher, chosen = std::move(chosen), shown = std::move(shown)] {
                         watcher->deleteLater();
                         const QDBusPendingReply<uint> reply = *watcher;
                         if (reply.isError()) return shown(false);
                         self->pending.push_back({reply.value(), chosen});
                         if (self->pending.size() > kept) self->pending.pop_front();
                         shown(true);
                     });
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
    if (action != clickKey && action != buttonKey) return;
    const auto found = std::ranges::find(pending, id, &Pending::id);
    if (found == pending.end()) return;
    // Run after the lookup's iterator is done with: the action may show another notification.
    const std::function<void()> chosen = found->chosen;
    if (chosen) chosen();
}

void DesktopNotifications::closed(uint id, uint) {
    const auto found = std::ranges::find(pending, id, &Pending::id);
    if (found != pending.end()) pending.erase(found);
}
