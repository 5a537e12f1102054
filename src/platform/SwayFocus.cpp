#include "platform/SwayFocus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSet>
#include <QTimer>

#include <cstring>
#include <utility>

namespace {

// sway's IPC (i3's): a message is the magic "i3-ipc", the payload's length and the message's
// type, both 32 bits in the host's order, then the payload, JSON.
constexpr char magic[] = "i3-ipc";
constexpr qsizetype headerSize = 6 + 4 + 4;
constexpr quint32 runCommand = 0;
constexpr quint32 subscribe = 2;
constexpr quint32 windowEvent = 0x80000003;

// How long a window may take to be mapped; a dialog that is not mapped by then was closed, or the
// desktop is not answering.
constexpr int giveUpMs = 10000;
// The subscription is confirmed before the window is shown, so that its mapping is announced.
constexpr int confirmMs = 1000;

QByteArray message(quint32 type, const QByteArray& payload) {
    QByteArray bytes(magic, 6);
    const auto length = quint32(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    return bytes + payload;
}

class Focuser final : public QObject {
public:
    Focuser(QObject* owner, QString title) : QObject(owner), title(std::move(title)) {}

    bool start(const QString& path) {
        socket.connectToServer(path);
        if (!socket.waitForConnected(confirmMs)) return false;
        socket.write(message(subscribe, R"(["window"])"));
        // The answer to the subscription comes before any event.
        quint32 type = 0;
        QByteArray payload;
        while (!next(type, payload))
            if (!socket.waitForReadyRead(confirmMs)) return false;
        if (type != subscribe || !QJsonDocument::fromJson(payload).object().value("success").toBool()) return false;
        connect(&socket, &QLocalSocket::readyRead, this, &Focuser::read);
        connect(&socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
        QTimer::singleShot(giveUpMs, this, &QObject::deleteLater);
        return true;
    }

private:
    // One whole message from what has arrived, if there is one.
    bool next(quint32& type, QByteArray& payload) {
        buffer += socket.readAll();
        if (buffer.size() < headerSize || !buffer.startsWith(magic)) return false;
        quint32 length = 0;
        std::memcpy(&length, buffer.constData() + 6, 4);
        std::memcpy(&type, buffer.constData() + 10, 4);
        if (buffer.size() < headerSize + qsizetype(length)) return false;
        payload = buffer.mid(headerSize, length);
        buffer.remove(0, headerSize + qsizetype(length));
        return true;
    }

    void read() {
        quint32 type = 0;
        QByteArray payload;
        while (next(type, payload)) {
            if (type == runCommand) return deleteLater();
            if (type != windowEvent) continue;
            const QJsonObject event = QJsonDocument::fromJson(payload).object();
            const QJsonObject container = event.value("container").toObject();
            const QString change = event.value("change").toString();
            const qint64 id = container.value("id").toInteger();
            // sway announces a new window before its title: the title comes in an event of its own.
            if (change == QLatin1String("new")
                && container.value("pid").toInteger() == QCoreApplication::applicationPid())
                mapped.insert(id);
            if (!mapped.contains(id) || container.value("name").toString() != title) continue;
            const QByteArray command = "[con_id=" + QByteArray::number(id) + "] focus";
            socket.write(message(runCommand, command));
        }
    }

    const QString title;
    QSet<qint64> mapped;  // the containers of this process mapped since the subscription
    QLocalSocket socket;
    QByteArray buffer;
};

}  // namespace

namespace SwayFocus {

void focusWhenMapped(QObject* owner, const QString& title) {
    const QString path = qEnvironmentVariable("SWAYSOCK");
    if (path.isEmpty() || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    auto* focuser = new Focuser(owner, title);
    if (!focuser->start(path)) delete focuser;
}

}  // namespace SwayFocus
