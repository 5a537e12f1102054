#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

enum class InstanceReply {
    none,          // no agent: nothing listens, or the process that listened is gone
    acknowledged,  // the agent took the command
    unknown,       // the agent answered but does not know the command
    silent,        // an agent lives but did not answer in time (stopped, or busy)
};

// One agent per user: the first launch becomes the agent and listens; later launches hand it their
// request ("capture", "settings", "quit", or "hello" to ask whether an agent runs) and end.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;

    // Hands a command to the running agent and says how it answered.
    virtual InstanceReply ask(const QByteArray& command, int timeoutMs = 2000) = 0;
    // True when an agent acknowledged the command; false when none runs or it did not answer.
    bool send(const QByteArray& command, int timeoutMs = 2000) {
        return ask(command, timeoutMs) == InstanceReply::acknowledged;
    }
    // Becomes the agent: commands from later launches then arrive at onCommand on the main thread.
    // False when another agent lives (answering or not) or listening is impossible; error() says why.
    // A launch that cannot listen must not go on as a second agent.
    virtual bool listen(std::function<void(const QByteArray&)> onCommand) = 0;
    virtual QString error() const = 0;
    // After a failed listen(): a live agent holds the channel but did not answer in time.
    virtual bool agentSilent() const = 0;

    // Requests with an answer ("screenshot …"): the whole answer, or nothing when no agent runs or
    // it did not answer within the time.
    virtual std::optional<QByteArray> request(const QByteArray& command, int timeoutMs) = 0;
    // The agent's side: the handler takes a request by returning true, then calls reply once.
    using Reply = std::function<void(const QByteArray&)>;
    virtual void setRequestHandler(std::function<bool(const QByteArray&, Reply)> handler) = 0;

    // The host's way (a local socket in the user's runtime folder); the null one, where no agent is
    // ever found and every launch stands alone, when the null backends are forced.
    static std::unique_ptr<SingleInstance> forHost();
};
