#pragma once

#include "platform/Instance.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The single-instance channel over a local socket (see SingleInstance in Instance.h). The socket lives in
// $XDG_RUNTIME_DIR when that is a folder of the user's with room for the name, else in a folder of the
// user's own (mode 0700, owner checked) at a random name in the temporary folder, which a file of the
// user's state folder (Glimmerly/carpeta-socket) names for the next launch; only connections from
// the same user are served.
namespace Instance {

using Reply = InstanceReply;

// Empty when no folder for the socket could be found; why then says what was wrong.
QString socketPath(QString* why = nullptr);

Reply ask(const QByteArray& command, int timeoutMs = 2000);
// Hands a command to the running agent. True when an agent acknowledged it.
inline bool send(const QByteArray& command, int timeoutMs = 2000) {
    return ask(command, timeoutMs) == Reply::acknowledged;
}
// Hands a request to the running agent and returns everything it answers before it closes the
// connection; nothing when no agent runs or it did not answer in time.
std::optional<QByteArray> request(const QByteArray& command, int timeoutMs);

}  // namespace Instance

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(std::function<void(const QByteArray&)> onCommand, QObject* parent = nullptr);

    // False when another agent lives on the socket, answering or not, or when it cannot be made at
    // all (error() says which); only the socket of an agent that is gone is replaced.
    bool listen();
    QString error() const;
    // Whether the last listen() failed because a live agent did not answer.
    bool agentSilent() const { return silentAgent; }

    // A connection that sends no whole command within this time is closed, and at most this many
    // are kept at once (the oldest goes first), so that idle clients cannot use up the agent's
    // descriptors.
    static constexpr int idleTimeoutMs = 2000;
    static constexpr int maxConnections = 32;

    // Requests that carry an answer (see Instance::request): the handler takes a command by
    // returning true and then calls the reply once, now or later, with the whole answer.
    using Reply = std::function<void(const QByteArray&)>;
    void setRequestHandler(std::function<bool(const QByteArray&, Reply)> handler);

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* server;
    std::function<void(const QByteArray&)> onCommand;
    std::function<bool(const QByteArray&, Reply)> onRequest;
    QString failure;
    bool silentAgent = false;
    QList<QPointer<QLocalSocket>> serving;  // oldest first
};
