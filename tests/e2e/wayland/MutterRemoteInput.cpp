// Pointer and keys for the tests on GNOME, through Mutter's remote desktop service
// (org.gnome.Mutter.RemoteDesktop on the session bus):
//   mutter_remote_input CONNECTOR@X,Y,WxH[*SCALE]...
// names the monitors and their places in the layout's logical pixels (and the scale of a monitor
// whose scale is not 1: its stream's positions are in its own pixels). One session serves every
// command read from standard input, one a line, each answered on standard output with "ok" or
// "error: WHY" once Mutter has taken it:
//   abs X Y      move to X, Y in the layout's logical pixels
//   down | up    press or release the left button
//   key NAME     press and release a key by its keysym name (Return, Escape, Tab, a, ...)
//   wait MS      let MS milliseconds pass
// Mutter places absolute moves only inside a screen cast stream tied to the remote desktop session:
// the session records every monitor named, and nobody reads those streams. The session's input
// devices exist a moment after it starts, and Mutter drops the first key event of each session: the
// program moves the pointer until the shell (org.gnome.Shell.Eval, open in --unsafe-mode) reports
// it there, then sends a Shift press and release, before it reads its input. It ends with status 0
// at the end of its input, 1 on an unusable command line, 2 when Mutter offers no session.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QRect>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>

#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString castService = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
// How long the session's devices may take to appear on a loaded machine.
constexpr int readyTimeoutMs = 20000;

// A method call's reply, or its error as the answer's text.
std::optional<QDBusMessage> call(const QString& destination, const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& args, QString* error) {
    QDBusMessage message = QDBusMessage::createMethodCall(destination, path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ReplyMessage) return reply;
    *error = QStringLiteral("%1: %2").arg(method, reply.errorMessage());
    return std::nullopt;
}

struct Monitor {
    QString connector;
    QRect layout;
    int scale = 1;  // a monitor's stream counts its own pixels
    QString stream;
};

class Session {
public:
    explicit Session(std::vector<Monitor> monitors) : monitors(std::move(monitors)) {}

    bool open(QString* error) {
        const auto created = call(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service,
                                  QStringLiteral("CreateSession"), {}, error);
        if (!created) return false;
        path = created->arguments().value(0).value<QDBusObjectPath>().path();
        const auto id = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                             {sessionInterface, QStringLiteral("SessionId")}, error);
        if (!id) return false;
        const QString sessionId = id->arguments().value(0).value<QDBusVariant>().variant().toString();
        const auto cast = call(castService, QStringLiteral("/org/gnome/Mutter/ScreenCast"), castService,
                               QStringLiteral("CreateSession"),
                               {QVariantMap{{QStringLiteral("remote-desktop-session-id"), sessionId}}}, error);
        if (!cast) return false;
        const QString castPath = cast->arguments().value(0).value<QDBusObjectPath>().path();
        for (Monitor& m : monitors) {
            const auto record = call(castService, castPath, QStringLiteral("org.gnome.Mutter.ScreenCast.Session"),
                                     QStringLiteral("RecordMonitor"), {m.connector, QVariantMap()}, error);
            if (!record) return false;
            m.stream = record->arguments().value(0).value<QDBusObjectPath>().path();
        }
        if (!call(service, path, sessionInterface, QStringLiteral("Start"), {}, error)) return false;
        return ready(error) && keysym(XKB_KEY_Shift_L, true, error) && keysym(XKB_KEY_Shift_L, false, error);
    }

    bool keysym(uint value, bool pressed, QString* error) {
        return bool(
            call(service, path, sessionInterface, QStringLiteral("NotifyKeyboardKeysym"), {value, pressed}, error));
    }
    bool button(bool pressed, QString* error) {
        return bool(call(service, path, sessionInterface, QStringLiteral("NotifyPointerButton"),
                         {int(BTN_LEFT), pressed}, error));
    }
    // X, Y in the layout, sent inside the stream of the monitor that holds the point.
    bool move(double x, double y, QString* error) {
        for (const Monitor& m : monitors)
            if (QRectF(m.layout).contains(x, y))
                return bool(call(service, path, sessionInterface, QStringLiteral("NotifyPointerMotionAbsolute"),
                                 {m.stream, (x - m.layout.x()) * m.scale, (y - m.layout.y()) * m.scale}, error));
        *error = QStringLiteral("%1, %2 lies on no monitor named").arg(x).arg(y);
        return false;
    }

private:
    // The pointer where the shell sees it, "X,Y".
    static QString pointer() {
        QString error;
        const auto reply = call(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"),
                                {QStringLiteral("global.get_pointer().slice(0, 2).join(',')")}, &error);
        return reply ? reply->arguments().value(1).toString() : QString();
    }

    // Moves the pointer beside the first monitor's centre and then onto it, each until the shell
    // reports it there (the pointer may have been there before).
    bool ready(QString* error) {
        const QPoint centre = monitors.front().layout.center();
        QElapsedTimer clock;
        clock.start();
        for (const QPoint to : {centre + QPoint(1, 1), centre}) {
            const QString wanted = QStringLiteral("\"%1,%2\"").arg(to.x()).arg(to.y());
            while (pointer() != wanted) {
                if (clock.elapsed() > readyTimeoutMs) {
                    *error =
                        QStringLiteral("the pointer did not reach %1 (the shell reports %2)").arg(wanted, pointer());
                    return false;
                }
                if (!move(to.x(), to.y(), error)) return false;
                QThread::msleep(50);
            }
        }
        return true;
    }

    std::vector<Monitor> monitors;
    QString path;
};

bool run(Session& session, const QStringList& words, QString* error) {
    const QString command = words.value(0);
    bool ok = true;
    if (command == QLatin1String("abs") && words.size() == 3) {
        const double x = words[1].toDouble(&ok);
        const double y = ok ? words[2].toDouble(&ok) : 0;
        if (ok) return session.move(x, y, error);
    } else if ((command == QLatin1String("down") || command == QLatin1String("up")) && words.size() == 1) {
        return session.button(command == QLatin1String("down"), error);
    } else if (command == QLatin1String("key") && words.size() == 2) {
        const xkb_keysym_t sym = xkb_keysym_from_name(words[1].toUtf8().constData(), XKB_KEYSYM_NO_FLAGS);
        if (sym != XKB_KEY_NoSymbol) return session.keysym(sym, true, error) && session.keysym(sym, false, error);
        *error = QStringLiteral("no key named %1").arg(words[1]);
        return false;
    } else if (command == QLatin1String("wait") && words.size() == 2) {
        const int ms = words[1].toInt(&ok);
        if (ok && ms >= 0) {
            QThread::msleep(ulong(ms));
            return true;
        }
    }
    *error = QStringLiteral("unusable command: %1").arg(words.join(u' '));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<Monitor> monitors;
    const QRegularExpression place(QStringLiteral("^([^@]+)@(-?\\d+),(-?\\d+),(\\d+)x(\\d+)(?:\\*(\\d+))?$"));
    for (const QString& argument : app.arguments().mid(1)) {
        const QRegularExpressionMatch m = place.match(argument);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "not CONNECTOR@X,Y,WxH[*SCALE]: %s\n", qPrintable(argument));
            return 1;
        }
        monitors.push_back(
            {m.captured(1),
             QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt()),
             m.captured(6).isEmpty() ? 1 : std::max(1, m.captured(6).toInt()),
             {}});
    }
    if (monitors.empty()) {
        std::fprintf(stderr, "usage: mutter_remote_input CONNECTOR@X,Y,WxH[*SCALE]...\n");
        return 1;
    }
    Session session(monitors);
    QString error;
    if (!session.open(&error)) {
        std::fprintf(stderr, "no remote desktop session: %s\n", qPrintable(error));
        return 2;
    }
    QTextStream in(stdin);
    QTextStream out(stdout);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        error.clear();
        out << (run(session, words, &error) ? QStringLiteral("ok") : QStringLiteral("error: ") + error) << Qt::endl;
    }
    return 0;
}
