#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>

// The desktop's notification service: org.freedesktop.Notifications on the session bus, which
// every Linux desktop runs (or starts on demand) to show notifications in its own style.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // Shows a notification with one action (offered as the notification's default, a click on it,
    // and as a button where the desktop draws buttons). shown(true) runs once the service took it,
    // shown(false) when there is no session bus or no service on it or it refused; chosen runs when
    // the user picks the action.
    static void notify(const QString& summary, const QString& body, const QString& actionLabel,
                       std::function<void()> chosen, std::function<void(bool shown)> shown);

private slots:
    void actionInvoked(uint id, const QString& action);
    void closed(uint id, uint reason);

private:
    DesktopNotifications() = default;
    static DesktopNotifications* instance();
    bool listen();

    struct Pending {
        uint id = 0;
        std::function<void()> chosen;
    };
    // The notifications still on screen whose action can be chosen, oldest first; a service that
    // never says one closed leaves a bounded number here.
    std::deque<Pending> pending;
    bool listening = false;
};
