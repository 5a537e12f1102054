// A STAND-IN for a desktop's GlobalShortcuts portal, for the tests only: it answers on a private
// session bus as org.freedesktop.portal.Desktop with the org.freedesktop.portal.GlobalShortcuts
// interface as its published description gives it (version 1: CreateSession, BindShortcuts,
// ListShortcuts, each answered by a Response signal on the request object; Activated; sessions closed
// through org.freedesktop.portal.Session.Close). The real KDE portal (tested end to end on a headless
// KWin) gives the user the last word and cannot be made to refuse or to report what it holds; this
// one can. It refuses the triggers named on its command
// line, as a desktop refuses one that another program holds, and offers the tests
// org.glimmerly.StandIn (with --bind-on-create it binds the shortcuts given to CreateSession, as KDE
// Plasma 5.27 does): Press(s trigger) emits Activated for the session holding that trigger,
// Sessions() tells how many sessions are open, Calls() lists the calls it served.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QStringList>

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

}  // namespace

Q_DECLARE_METATYPE(Shortcut)

namespace {

QList<Shortcut> shortcutsOf(const QVariant& value) {
    // Read through a const argument: the non-const calls are for writing one.
    const QDBusArgument arg = value.metaType() == QMetaType::fromType<QDBusVariant>()
                                  ? value.value<QDBusVariant>().variant().value<QDBusArgument>()
                                  : value.value<QDBusArgument>();
    QList<Shortcut> list;
    if (arg.currentType() != QDBusArgument::ArrayType) return list;
    arg.beginArray();
    while (!arg.atEnd()) {
        Shortcut s;
        arg.beginStructure();
        arg >> s.id >> s.properties;
        arg.endStructure();
        list.append(s);
    }
    arg.endArray();
    return list;
}

class Portal : public QDBusVirtualObject {
public:
    Portal(QDBusConnection bus, QStringList taken) : bus(bus), taken(std::move(taken)) {
        bindOnCreate = this->taken.removeAll(QStringLiteral("--bind-on-create")) > 0;
    }

    QString introspect(const QString& path) const override {
        if (path != portalPath) return {};
        return QStringLiteral(
            "<interface name=\"org.freedesktop.portal.GlobalShortcuts\">"
            "<method name=\"CreateSession\"><arg type=\"a{sv}\" name=\"options\" direction=\"in\"/>"
            "<arg type=\"o\" name=\"handle\" direction=\"out\"/></method>"
            "<method name=\"BindShortcuts\"><arg type=\"o\" name=\"session_handle\" direction=\"in\"/>"
            "<arg type=\"a(sa{sv})\" name=\"shortcuts\" direction=\"in\"/>"
            "<arg type=\"s\" name=\"parent_window\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" name=\"options\" direction=\"in\"/>"
            "<arg type=\"o\" name=\"request_handle\" direction=\"out\"/></method>"
            "<signal name=\"Activated\"><arg type=\"o\" name=\"session_handle\"/><arg type=\"s\" name=\"shortcut_id\"/>"
            "<arg type=\"t\" name=\"timestamp\"/><arg type=\"a{sv}\" name=\"options\"/></signal>"
            "<property name=\"version\" type=\"u\" access=\"read\"/></interface>");
    }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        calls.append(m.member());
        const QList<QVariant> args = m.arguments();
        if (m.interface() == QStringLiteral("org.freedesktop.DBus.Properties") && m.member() == QStringLiteral("Get")) {
            if (args.value(0).toString() != shortcutsInterface || args.value(1).toString() != QStringLiteral("version"))
                return error(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                             QStringLiteral("no such property"));
            bus.send(m.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (m.interface() == QStringLiteral("org.freedesktop.portal.Session")
            && m.member() == QStringLiteral("Close")) {
            sessions.remove(m.path());
            bus.send(m.createReply());
            return true;
        }
        if (m.interface() == QStringLiteral("org.glimmerly.StandIn")) return test(m);
        if (m.interface() != shortcutsInterface) return false;

        if (m.member() == QStringLiteral("CreateSession")) {
            if (m.signature() != QStringLiteral("a{sv}")) return badSignature(m);
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
            const QString token = options.value(QStringLiteral("session_handle_token")).toString();
            if (token.isEmpty())
                return error(m, QStringLiteral("org.freedesktop.portal.Error.InvalidArgument"),
                             QStringLiteral("session_handle_token is required"));
            const QString session =
                QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2").arg(sender(m), token);
            // KDE Plasma 5.27 binds the shortcuts passed here at once (--bind-on-create plays it).
            QMap<QString, QString> bound;
            if (bindOnCreate)
                for (const Shortcut& s : shortcutsOf(options.value(QStringLiteral("shortcuts"))))
                    bound.insert(s.id, s.properties.value(QStringLiteral("preferred_trigger")).toString());
            sessions.insert(session, bound);
            answer(m, options, 0, {{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (m.member() == QStringLiteral("BindShortcuts")) {
            if (m.signature() != QStringLiteral("oa(sa{sv})sa{sv}")) return badSignature(m);
            const QString session = args.value(0).value<QDBusObjectPath>().path();
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(3));
            if (!sessions.contains(session))
                return error(m, QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                             QStringLiteral("no such session"));
            const QList<Shortcut> wanted = shortcutsOf(args.value(1));
            for (const Shortcut& s : wanted)
                if (taken.contains(s.properties.value(QStringLiteral("preferred_trigger")).toString())) {
                    answer(m, options, 2, {});
                    return true;
                }
            QMap<QString, QString> bound;
            for (const Shortcut& s : wanted)
                bound.insert(s.id, s.properties.value(QStringLiteral("preferred_trigger")).toString());
            sessions.insert(session, bound);
            answer(m, options, 0, {});
            return true;
        }
        if (m.member() == QStringLiteral("ListShortcuts")) {
            if (m.signature() != QStringLiteral("oa{sv}")) return badSignature(m);
            const QString session = args.value(0).value<QDBusObjectPath>().path();
            if (!sessions.contains(session))
                return error(m, QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                             QStringLiteral("no such session"));
            QList<Shortcut> held;
            for (auto s = sessions[session].begin(); s != sessions[session].end(); ++s)
                held.append({s.key(), {{QStringLiteral("trigger_description"), s.value()}}});
            answer(m, qdbus_cast<QVariantMap>(args.value(1)), 0,
                   {{QStringLiteral("shortcuts"), QVariant::fromValue(held)}});
            return true;
        }
        return error(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), m.member());
    }

private:
    static QString sender(const QDBusMessage& m) {
        QString s = m.service().mid(1);
        s.replace(u'.', u'_');
        return s;
    }

    // Replies with the request object's path, then answers on it, as the portals do.
    void answer(const QDBusMessage& m, const QVariantMap& options, uint code, const QVariantMap& results) {
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender(m), token.isEmpty() ? QStringLiteral("t%1").arg(++counter) : token);
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createTargetedSignal(
            m.service(), request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        bus.send(response);
    }

    bool test(const QDBusMessage& m) {
        if (m.member() == QStringLiteral("Press")) {
            const QString trigger = m.arguments().value(0).toString();
            int sent = 0;
            for (auto it = sessions.begin(); it != sessions.end(); ++it)
                for (auto s = it.value().begin(); s != it.value().end(); ++s)
                    if (s.value() == trigger) {
                        QDBusMessage activated =
                            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
                        activated << QVariant::fromValue(QDBusObjectPath(it.key())) << s.key() << qulonglong(0)
                                  << QVariantMap();
                        bus.send(activated);
                        ++sent;
                    }
            bus.send(m.createReply(sent));
            return true;
        }
        if (m.member() == QStringLiteral("Sessions")) {
            bus.send(m.createReply(int(sessions.size())));
            return true;
        }
        if (m.member() == QStringLiteral("Calls")) {
            bus.send(m.createReply(calls));
            return true;
        }
        return false;
    }

    bool badSignature(const QDBusMessage& m) {
        return error(m, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                     QStringLiteral("%1 takes other arguments than %2").arg(m.member(), m.signature()));
    }
    bool error(const QDBusMessage& m, const QString& name, const QString& text) {
        bus.send(m.createErrorReply(name, text));
        return true;
    }

    QDBusConnection bus;
    QStringList taken;
    QMap<QString, QMap<QString, QString>> sessions;  // session path -> shortcut id -> trigger
    QStringList calls;
    int counter = 0;
    bool bindOnCreate = false;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal(bus, app.arguments().mid(1));
    if (!bus.registerVirtualObject(portalPath, &portal, QDBusConnection::SubPath)) return 1;
    if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) return 1;
    return app.exec();
}
