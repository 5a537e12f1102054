#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The single-instance channel over a local socket (see SingleInstance in Instance.h). The socket lives in
// $XDG_RUNTIME_DIR (private to the user), else in the temporary folder under the user's id, and only
// connections from the same user are served.
namespace Instance {

QString socketPath();

// Hands a command to the running agent. True when an agent acknowledged it; false when none runs.
bool send(const QByteArray& command, int timeoutMs = 2000);

}  // namespace Instance

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(std::function<void(const QByteArray&)> onCommand, QObject* parent = nullptr);

    // False when another agent answers on the socket (or it cannot be made at all); a leftover
    // socket of a dead agent is replaced.
    bool listen();
    QString error() const;

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* server;
    std::function<void(const QByteArray&)> onCommand;
};
