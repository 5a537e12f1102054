#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The single-instance channel over a local socket (see SingleInstance in Instance.h). The socket lives in
// $XDG_RUNTIME_DIR (private to the user), else in the temporary folder under the user's id, and only
// connections from the same user are served.
namespace Instance {

QString socketPath();

// Hands a command to the running agent. True when an agent acknowledged it; false when none runs.
bool send(const QByteArray& command, int timeoutMs = 2000);
// Hands a request to the running agent and returns everything it answers before it closes the
// connection; nothing when no agent runs or it did not answer in time.
std::optional<QByteArray> request(const QByteArray& command, int timeoutMs);

}  // namespace Instance

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(std::function<void(const QByteArray&)> onCommand, QObject* parent = nullptr);

    // False when another agent answers on the socket (or it cannot be made at all); a leftover
    // socket of a dead agent is replaced.
    bool listen();
    QString error() const;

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
};
