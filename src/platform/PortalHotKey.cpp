#include "platform/PortalHotKey.h"

#include "platform/KeyCodes.h"
#include "platform/XkbKeyNames.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include <xcb/xcb.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString shortcutId = QStringLiteral("capture");

// One entry of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

}  // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace {

void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    (void)done;
}

QString senderPart(const QDBusConnection& bus) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return sender;
}

}  // namespace

bool PortalHotKey::available(const QDBusConnection& bus, QString* problem) {
    if (!bus.isConnected()) {
        *problem = QStringLiteral("no D-Bus session bus");
        return false;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *problem = QStringLiteral("no GlobalShortcuts portal (%1)")
                       .arg(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
        return false;
    }
    return true;
}

PortalHotKey::PortalHotKey(const QDBusConnection& connection, std::function<void()> action, int timeout)
    : bus(connection), onPress(std::move(action)), timeoutMs(timeout) {
    registerTypes();
    // The whole message: its arguments are read by hand, which also tolerates extra ones.
    bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                SLOT(activated(QDBusMessage)));
}

PortalHotKey::~PortalHotKey() { closeSession(); }

QString PortalHotKey::trigger(uint32_t macKeyCode, uint64_t macModifiers) {
    const std::optional<uint32_t> keycode = KeyCodes::xKeycodeFor(macKeyCode);
    const std::optional<XkbKeyNames::Layout> layout = XkbKeyNames::fromEnvironment();
    if (!keycode || !layout) return {};
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(layout->keymap.get(), *keycode, layout->active, 0, &syms) < 1) return {};
    char name[64];
    if (xkb_keysym_get_name(syms[0], name, sizeof name) <= 0) return {};
    QString text;
    const uint16_t mods = KeyCodes::xModifiersFor(macModifiers);
    if (mods & XCB_MOD_MASK_CONTROL) text += QStringLiteral("CTRL+");
    if (mods & XCB_MOD_MASK_1) text += QStringLiteral("ALT+");
    if (mods & XCB_MOD_MASK_SHIFT) text += QStringLiteral("SHIFT+");
    if (mods & XCB_MOD_MASK_4) text += QStringLiteral("LOGO+");
    return text + QString::fromLatin1(name);
}

void PortalHotKey::response(uint code, const QVariantMap& results) {
    answered = true;
    answerCode = code;
    answerResults = results;
    if (waiting) waiting->quit();
}

void PortalHotKey::activated(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    const QString session = arguments.value(0).value<QDBusObjectPath>().path();
    if (session.isEmpty() || session != sessionHandle || arguments.value(1).toString() != shortcutId || !onPress)
        return;
    // Queued, so that the press runs after the message that carried it has been handled.
    QTimer::singleShot(0, this, [this] {
        if (onPress) onPress();
    });
}

bool PortalHotKey::request(const QString& method, const QList<QVariant>& leading, QVariantMap options, uint* code,
                           QVariantMap* results) {
    // The request's path follows from our name and token, so we listen before asking; the portal's
    // bus name is bound to the match, so no other sender can answer in its place.
    const QString token = QStringLiteral("glimmerly%1").arg(++tokens);
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(senderPart(bus), token);
    options.insert(QStringLiteral("handle_token"), token);
    answered = false;
    bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                SLOT(response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    QList<QVariant> arguments = leading;
    arguments.append(options);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !answered) {
        QEventLoop wait;
        QTimer::singleShot(timeoutMs, &wait, &QEventLoop::quit);
        waiting = &wait;
        wait.exec();
        waiting = nullptr;
    }
    bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                   SLOT(response(uint, QVariantMap)));
    if (reply.type() != QDBusMessage::ReplyMessage || !answered) return false;
    *code = answerCode;
    *results = answerResults;
    return true;
}

void PortalHotKey::closeSession() {
    if (sessionHandle.isEmpty()) return;
    bus.call(QDBusMessage::createMethodCall(portalService, sessionHandle,
                                            QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")),
             QDBus::NoBlock);
    sessionHandle.clear();
}

bool PortalHotKey::grab(uint32_t macKeyCode, uint64_t macModifiers) {
    closeSession();
    const QString preferred = trigger(macKeyCode, macModifiers);
    if (preferred.isEmpty()) return false;
    const PortalShortcuts shortcuts{{shortcutId,
                                     {{QStringLiteral("description"), QStringLiteral("Capture the screen")},
                                      {QStringLiteral("preferred_trigger"), preferred}}}};
    const QVariant list = QVariant::fromValue(shortcuts);

    uint code = 0;
    QVariantMap results;
    // KDE Plasma 5.27 takes the shortcuts from the session's options only; the others from
    // BindShortcuts. Both get them.
    const QString sessionToken = QStringLiteral("glimmerlysession%1").arg(++tokens);
    if (!request(QStringLiteral("CreateSession"), {},
                 {{QStringLiteral("session_handle_token"), sessionToken}, {QStringLiteral("shortcuts"), list}}, &code,
                 &results)
        || code != 0)
        return false;
    // The interface says a string; some portals send an object path.
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    sessionHandle = handle.canConvert<QDBusObjectPath>() && handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                        ? handle.value<QDBusObjectPath>().path()
                        : handle.toString();
    if (sessionHandle.isEmpty()) return false;
    // KDE Plasma 5.27 binds the shortcuts given with the session already, and its BindShortcuts
    // then opens System Settings on them, at every start of the agent: a portal that lists the
    // shortcut as held is not asked to bind it again.
    if (request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(sessionHandle))}, {}, &code,
                &results)
        && code == 0) {
        const PortalShortcuts held = qdbus_cast<PortalShortcuts>(results.value(QStringLiteral("shortcuts")));
        if (std::any_of(held.begin(), held.end(), [](const PortalShortcut& s) { return s.id == shortcutId; }))
            return true;
    }
    if (!request(QStringLiteral("BindShortcuts"),
                 {QVariant::fromValue(QDBusObjectPath(sessionHandle)), list, QString()}, {}, &code, &results)
        || code != 0) {
        closeSession();
        return false;
    }
    return true;
}
