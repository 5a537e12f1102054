#include "platform/ScreenshotPermission.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QStringList>

namespace {

const QString storeService = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString storePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
// The portal's table and entry for screenshots, and the application id it gives every program
// that runs outside a sandbox.
const QString table = QStringLiteral("screenshot");
const QString entry = QStringLiteral("screenshot");
const QString hostPrograms;
const QString notFound = QStringLiteral("org.freedesktop.portal.Error.NotFound");
// The store answers from memory; it is started on the first call when it is only activatable.
constexpr int storeTimeoutMs = 5000;

QDBusMessage ask(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(storeService, storePath, storeService, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, storeTimeoutMs);
}

}  // namespace

namespace ScreenshotPermission {

Stored lookup() {
    if (!QDBusConnection::sessionBus().isConnected()) return Stored::unknown;
    const QDBusMessage reply = ask(QStringLiteral("Lookup"), {table, entry});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return reply.errorName() == notFound ? Stored::nothing : Stored::unknown;
    QMap<QString, QStringList> permissions;
    reply.arguments().value(0).value<QDBusArgument>() >> permissions;
    const QStringList answer = permissions.value(hostPrograms);
    if (answer.contains(QLatin1String("yes"))) return Stored::allowed;
    if (answer.contains(QLatin1String("no"))) return Stored::refused;
    return Stored::nothing;
}

bool forget(QString* problem) {
    const QDBusMessage reply = ask(QStringLiteral("DeletePermission"), {table, entry, hostPrograms});
    // Nothing kept is nothing to forget.
    if (reply.type() == QDBusMessage::ReplyMessage || reply.errorName() == notFound) return true;
    *problem = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return false;
}

}  // namespace ScreenshotPermission
