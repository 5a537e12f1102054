#include "platform/GlobalHotKey.h"

#include "platform/HostBackend.h"
#include "platform/PortalHotKey.h"
#include "platform/X11Connection.h"
#include "platform/X11HotKey.h"

namespace {

// No combination can be taken (a Wayland desktop without the GlobalShortcuts portal, such as sway
// or GNOME before 48); the tray menu and "glimmerly --capture", bound in the desktop's own shortcut
// settings, still start a capture.
class NoHotKey final : public GlobalHotKey {
public:
    bool grab(uint32_t, uint64_t) override { return false; }
    void release() override {}
    QString method() const override { return QStringLiteral("none"); }
    bool offered() const override { return false; }
};

std::unique_ptr<GlobalHotKey> none(QString* why, const QString& reason) {
    if (why) *why = reason;
    return std::make_unique<NoHotKey>();
}

}  // namespace

std::unique_ptr<GlobalHotKey> GlobalHotKey::forHost(std::function<void()> onPress, QString* why) {
    if (HostBackend::nullServices()) return none(why, QStringLiteral("forced"));
    if (HostBackend::session() == HostBackend::Session::wayland) {
        QString problem;
        if (PortalHotKey::available(QDBusConnection::sessionBus(), &problem)) {
            if (why) *why = QStringLiteral("the desktop offers the GlobalShortcuts portal");
            return std::make_unique<PortalHotKey>(QDBusConnection::sessionBus(), std::move(onPress));
        }
        return none(why, problem + QStringLiteral("; bind \"glimmerly --capture\" in the desktop's shortcut settings"));
    }
    if (xcb_connection_t* c = X11Connection::fromQt()) {
        if (why) *why = QStringLiteral("X11 key grab");
        return std::make_unique<X11HotKey>(c, X11Connection::rootOf(c), std::move(onPress));
    }
    return none(why, QStringLiteral("no X11 display and no Wayland session"));
}
