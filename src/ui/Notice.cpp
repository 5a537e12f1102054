#include "ui/Notice.h"

#include "log/Log.h"
#include "platform/DesktopNotifications.h"

#include <QPointer>
#include <QSystemTrayIcon>

namespace Notice {

namespace {

// How long the tray's message stays up.
constexpr int trayMessageMs = 6000;

QPointer<QSystemTrayIcon>& tray() {
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}

// The one action a click on the tray's message runs: that of the latest message.
QMetaObject::Connection& trayClick() {
    static QMetaObject::Connection connection;
    return connection;
}

bool showInTray(const QString& title, const QString& text, const std::function<void()>& action) {
    QSystemTrayIcon* icon = tray();
    if (!icon || !icon->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable()
        || !QSystemTrayIcon::supportsMessages())
        return false;
    QObject::disconnect(trayClick());
    trayClick() = QObject::connect(icon, &QSystemTrayIcon::messageClicked, icon, action);
    icon->showMessage(title, text, QSystemTrayIcon::Information, trayMessageMs);
    return true;
}

}  // namespace

void setTrayIcon(QSystemTrayIcon* icon) { tray() = icon; }

void show(const QString& title, const QString& text, const QString& actionLabel, const std::function<void()>& action) {
    DesktopNotifications::notify(title, text, actionLabel, action, [title, text, action](bool shown) {
        if (shown) {
            Log::write(QStringLiteral("aviso: notificacion: ") + title);
        } else if (showInTray(title, text, action)) {
            Log::write(QStringLiteral("aviso: bandeja: ") + title);
        } else {
            Log::write(QStringLiteral("aviso: sin servicio de notificaciones ni bandeja: ") + title);
        }
    });
}

}  // namespace Notice
