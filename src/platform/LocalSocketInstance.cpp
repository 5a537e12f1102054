#include "platform/LocalSocketInstance.h"

#include "platform/XdgPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Commands are one short line; anything longer is not from glimmerly.
constexpr qsizetype maxCommand = 1024;
// sun_path holds 108 bytes with the final NUL. Qt binds a socket with access options at a
// temporary name beside the path ("<path>-XXXXXX/s") before renaming it into place, so the path
// leaves room for that too.
constexpr qsizetype maxSocketPath = 107 - 10;
constexpr auto socketName = "/glimmerly.socket";

bool peerOf(QLocalSocket* socket, ucred* peer) {
    socklen_t length = sizeof *peer;
    return getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, peer, &length) == 0;
}

bool fromThisUser(QLocalSocket* socket) {
    ucred peer{};
    return peerOf(socket, &peer) && peer.uid == getuid();
}

// The client is still connected and waits for the answer: no end of stream follows its command.
bool clientWaiting(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState || socket->bytesAvailable() > 0) return false;
    char next = 0;
    const ssize_t peeked = recv(int(socket->socketDescriptor()), &next, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// The process exists (a process of another user, which kill may not signal, exists too).
bool processAlive(pid_t pid) { return pid <= 0 || kill(pid, 0) == 0 || errno == EPERM; }

// A folder, not a link, that belongs to this user.
bool ownFolder(const QByteArray& path, struct stat* status) {
    return lstat(path.constData(), status) == 0 && S_ISDIR(status->st_mode) && status->st_uid == getuid();
}

// The file of the user's own state folder that names the folder of the temporary folder the socket
// lives in, whose name is chosen at random.
QString folderNote() { return XdgPaths::stateHome() + QStringLiteral("/Glimmerly/carpeta-socket"); }

// The folder a note names, when it is still a folder of this user's alone with room for the
// socket's name: a note left from before a restart may name a folder that is gone, or that another
// user has made since.
bool noteBelieved(const QByteArray& folder) {
    struct stat status {};
    return folder.startsWith('/') && !folder.contains('\n') && ownFolder(folder, &status) && (status.st_mode & 077) == 0
           && folder.size() + qsizetype(std::strlen(socketName)) <= maxSocketPath;
}

// A folder of this user's own in the shared temporary folder. Its name is random, so that another
// user can neither foresee nor take it first; the note in the state folder finds it again, and its
// lock makes two launches at the same moment settle on the same folder. Without a note (no state
// folder) the folder serves this launch alone.
QString privateTemporaryFolder(QString* why) {
    const QString note = folderNote();
    QDir().mkpath(QFileInfo(note).path());
    int fd = ::open(QFile::encodeName(note).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat status {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != getuid())) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) flock(fd, LOCK_EX);
    const auto done = [&](const QString& folder) {
        if (fd >= 0) ::close(fd);
        return folder;
    };
    if (fd >= 0) {
        char named[512];
        const ssize_t length = pread(fd, named, sizeof named, 0);
        const QByteArray folder = length > 0 ? QByteArray(named, length).trimmed() : QByteArray();
        if (noteBelieved(folder)) return done(QFile::decodeName(folder));
    }
    QString base = QDir::tempPath();
    if (base.size() + 40 > maxSocketPath) base = QStringLiteral("/tmp");
    QByteArray folder = QFile::encodeName(base + QStringLiteral("/glimmerly-XXXXXX"));
    if (mkdtemp(folder.data()) == nullptr) {
        if (why) *why = base + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return done({});
    }
    if (fd >= 0 && ftruncate(fd, 0) == 0) {
        const QByteArray line = folder + '\n';
        // A name cut short (a full disk) is checked at the next launch like any other note.
        [[maybe_unused]] const ssize_t written = pwrite(fd, line.constData(), size_t(line.size()), 0);
    }
    return done(QFile::decodeName(folder));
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

QString socketPath(QString* why) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat status {};
    // The runtime folder serves when it is one, of this user, with room for the socket's name;
    // otherwise (unset, a file, someone else's, too deep) a private folder of the temporary folder.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && ownFolder(QFile::encodeName(runtime), &status)
        && QFile::encodeName(runtime + QLatin1StringView(socketName)).size() <= maxSocketPath)
        return runtime + QLatin1StringView(socketName);
    const QString folder = privateTemporaryFolder(why);
    return folder.isEmpty() ? QString() : folder + QLatin1StringView(socketName);
}

Reply ask(const QByteArray& command, int timeoutMs) {
    const QString path = socketPath();
    if (path.isEmpty()) return Reply::none;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        // A socket that nobody listens on refuses at once; a listener whose queue is full (stopped,
        // or swamped) leaves the connection waiting: that agent lives.
        return socket.error() == QLocalSocket::SocketTimeoutError ? Reply::silent : Reply::none;
    }
    // A private folder can still hold an agent of another user (root's runtime folder, say): it is
    // not ours to talk to.
    ucred peer{};
    if (!peerOf(&socket, &peer) || peer.uid != getuid()) return Reply::none;
    // From here on the listener exists, so the process that made it is asked after when no answer
    // comes: a stopped or busy agent is still the agent.
    const auto noAnswer = [&] { return processAlive(peer.pid) ? Reply::silent : Reply::none; };
    socket.write(command + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return noAnswer();
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs)) return noAnswer();
    return socket.readLine().trimmed() == "ok" ? Reply::acknowledged : Reply::unknown;
}

std::optional<QByteArray> request(const QByteArray& command, int timeoutMs) {
    const QString path = socketPath();
    if (path.isEmpty()) return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(path);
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
    silentAgent = false;
    QString why;
    const QString path = Instance::socketPath(&why);
    if (path.isEmpty()) {
        failure = QStringLiteral("no folder for the socket: ") + why;
        return false;
    }
    const LaunchLock lock(path);
    // Asked first, because Qt binds a socket with access options beside the path and renames it
    // into place, which would silently take the path from a running agent.
    switch (Instance::ask("hello", 500)) {
    case Instance::Reply::acknowledged:
    case Instance::Reply::unknown:
        failure = QStringLiteral("another agent answers on ") + path;
        return false;
    case Instance::Reply::silent:
        silentAgent = true;
        failure = QStringLiteral("the agent on %1 does not answer").arg(path);
        return false;
    case Instance::Reply::none:
        break;
    }
    // Nothing there, or the socket file of an agent that is gone, which is replaced.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        failure = path + QStringLiteral(": ") + server->errorString();
        return false;
    }
    return true;
}

QString InstanceServer::error() const { return failure; }

void InstanceServer::accept() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!fromThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The oldest connection makes way for the newest, so that a launch asking now is answered
        // however many clients sit idle.
        serving.removeIf(
            [](const QPointer<QLocalSocket>& s) { return !s || s->state() != QLocalSocket::ConnectedState; });
        while (serving.size() >= maxConnections) {
            QLocalSocket* oldest = serving.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        serving.append(socket);
        auto* idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("idle"));
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(idleTimeoutMs);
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
    // A whole command has come: the connection is no longer idle, and a request's answer may take
    // its time.
    serving.removeAll(QPointer<QLocalSocket>(socket));
    delete socket->findChild<QTimer*>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly);
    // A launch that gave up waiting (the agent was stopped or busy) told its user so and ended: its
    // command, still queued in the socket, is not carried out behind that user's back.
    if (!clientWaiting(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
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
