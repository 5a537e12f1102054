#include "platform/LocalSocketInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Commands are one short line; anything longer is not from glimmerly.
constexpr qsizetype maxCommand = 1024;

bool fromThisUser(QLocalSocket* socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
    return peer.uid == getuid();
}

// Held while a launch looks for an agent and becomes it, so that two launches at the same moment
// cannot both find none. Without the lock file (a folder that is not ours) launches go unguarded.
class LaunchLock {
public:
    explicit LaunchLock(const QString& socketPath)
        : fd(::open(QFile::encodeName(socketPath + QStringLiteral(".lock")).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        struct stat status {};
        if (fd >= 0 && (fstat(fd, &status) != 0 || status.st_uid != getuid())) {
            ::close(fd);  // another user's file, which could be held forever
            fd = -1;
        }
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~LaunchLock() {
        if (fd >= 0) ::close(fd);
    }
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

private:
    int fd = -1;
};

}  // namespace

namespace Instance {

QString socketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) return runtime + QStringLiteral("/glimmerly.socket");
    return QDir::tempPath() + QStringLiteral("/glimmerly-%1.socket").arg(getuid());
}

bool send(const QByteArray& command, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // Outside $XDG_RUNTIME_DIR the socket's folder is shared: an agent of another user there is
    // not ours to talk to.
    if (!socket.waitForConnected(timeoutMs) || !fromThisUser(&socket)) return false;
    socket.write(command + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readLine().trimmed() == "ok";
}

std::optional<QByteArray> request(const QByteArray& command, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(std::min(timeoutMs, 2000)) || !fromThisUser(&socket)) return std::nullopt;
    socket.write(command + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return std::nullopt;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // The agent closes the connection once the whole answer is written.
    while (socket.state() == QLocalSocket::ConnectedState) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) return std::nullopt;
        socket.waitForReadyRead(int(left));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer;
}

}  // namespace Instance

void InstanceServer::setRequestHandler(std::function<bool(const QByteArray&, Reply)> handler) {
    onRequest = std::move(handler);
}

InstanceServer::InstanceServer(std::function<void(const QByteArray&)> handler, QObject* parent)
    : QObject(parent), server(new QLocalServer(this)), onCommand(std::move(handler)) {
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

bool InstanceServer::listen() {
    const QString path = Instance::socketPath();
    const LaunchLock lock(path);
    // Asked first, because Qt binds a socket with access options beside the path and renames it
    // into place, which would silently take the path from a running agent.
    if (Instance::send("hello", 500)) return false;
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
        if (socket->bytesAvailable()) read(socket);
    }
}

void InstanceServer::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxCommand) socket->abort();
        return;
    }
    const QByteArray command = socket->readLine(maxCommand + 1).trimmed();
    const QPointer<QLocalSocket> asker(socket);
    const auto reply = [asker](const QByteArray& answer) {
        if (!asker) return;
        asker->write(answer);
        asker->disconnectFromServer();  // after the pending bytes are written
    };
    if (onRequest && onRequest(command, reply)) return;
    const bool known = command == "capture" || command == "settings" || command == "quit" || command == "hello";
    socket->write(known ? "ok\n" : "?\n");
    socket->flush();
    socket->disconnectFromServer();
    if (known && onCommand) onCommand(command);
}
