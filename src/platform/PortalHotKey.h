#pragma once

#include "platform/GlobalHotKey.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

class QEventLoop;

// The capture shortcut through the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts: KDE Plasma 5.27+, GNOME 48+, Hyprland). Each grab opens a
// new portal session that asks for the one shortcut "capture" with the combination as its preferred
// trigger, closing the previous session; the portal's Activated signal for it is the press. The
// desktop decides the final trigger and may ask the user; a refusal (or no answer) is a refused grab.
class PortalHotKey final : public QObject, public GlobalHotKey {
    Q_OBJECT
public:
    // True when the bus has a portal offering GlobalShortcuts; otherwise false with the reason.
    static bool available(const QDBusConnection& bus, QString* problem);

    PortalHotKey(const QDBusConnection& bus, std::function<void()> onPress, int timeoutMs = 30000);
    ~PortalHotKey() override;

    bool grab(uint32_t macKeyCode, uint64_t macModifiers) override;
    // Closes the portal session: the desktop then forgets the shortcut.
    void release() override { closeSession(); }
    QString method() const override { return QStringLiteral("portal"); }

    // The trigger in the portal's notation (the XDG shortcut format, "SHIFT+LOGO+x"); empty for a key
    // without a name.
    static QString trigger(uint32_t macKeyCode, uint64_t macModifiers);

private slots:
    void response(uint code, const QVariantMap& results);
    void activated(const QDBusMessage& message);

private:
    // Sends one portal request and waits for its Response; false when the call failed or no answer
    // came. The request's token goes into `options` as handle_token.
    bool request(const QString& method, const QList<QVariant>& leadingArguments, QVariantMap options, uint* code,
                 QVariantMap* results);
    void closeSession();

    QDBusConnection bus;
    std::function<void()> onPress;
    int timeoutMs;
    int tokens = 0;
    QString sessionHandle;
    bool answered = false;
    uint answerCode = 0;
    QVariantMap answerResults;
    QEventLoop* waiting = nullptr;
};
