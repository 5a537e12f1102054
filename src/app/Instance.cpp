#include "app/Instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Commands are one short line; anything longer is not from glimmerly.
constexpr qsizetype maxCommand = 64;

bool fromThisUser(QLocalSocket* socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == getuid();
}

} // namespace

namespace Instance {

QString socketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + QStringLiteral("/glimmerly.socket");
    return QDir::tempPath() + QStringLiteral("/glimmerly-%1.socket").arg(getuid());
}

bool send(const QByteArray& command, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(command + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.readLine().trimmed() == "ok";
}

} // namespace Instance

InstanceServer::InstanceServer(std::function<void(const QByteArray&)> handler, QObject* parent)
    : QObject(parent), server(new QLocalServer(this)), onCommand(std::move(handler)) {
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

bool InstanceServer::listen() {
    const QString path = Instance::socketPath();
    // Asked first, because Qt binds a socket with access options beside the path and renames it
    // into place, which would silently take the path from a running agent.
    if (Instance::send("hello", 500))
        return false;
    // Nobody answers: nothing there, or a dead agent's socket file, which is replaced.
    QLocalServer::removeServer(path);
    return server->listen(path);
}

QString InstanceServer::error() const { return server->errorString(); }

void InstanceServer::accept() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!fromThisUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable())
            read(socket);
    }
}

void InstanceServer::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxCommand)
            socket->abort();
        return;
    }
    const QByteArray command = socket->readLine(maxCommand + 1).trimmed();
    const bool known = command == "capture" || command == "quit" || command == "hello";
    socket->write(known ? "ok\n" : "?\n");
    socket->flush();
    socket->disconnectFromServer();
    if (known && onCommand)
        onCommand(command);
}
