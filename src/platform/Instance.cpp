#include "platform/Instance.h"

#include "platform/HostBackend.h"
#include "platform/LocalSocketInstance.h"

namespace {

class LocalSocket final : public SingleInstance {
public:
    InstanceReply ask(const QByteArray& command, int timeoutMs) override { return Instance::ask(command, timeoutMs); }
    bool listen(std::function<void(const QByteArray&)> onCommand) override {
        server = std::make_unique<InstanceServer>(std::move(onCommand));
        if (onRequest) server->setRequestHandler(onRequest);
        return server->listen();
    }
    QString error() const override { return server ? server->error() : QString(); }
    std::optional<QByteArray> request(const QByteArray& command, int timeoutMs) override {
        return Instance::request(command, timeoutMs);
    }
    void setRequestHandler(std::function<bool(const QByteArray&, Reply)> handler) override {
        onRequest = std::move(handler);
        if (server) server->setRequestHandler(onRequest);
    }
    bool agentSilent() const override { return server && server->agentSilent(); }

private:
    std::function<bool(const QByteArray&, Reply)> onRequest;
    std::unique_ptr<InstanceServer> server;
};

class NoInstance final : public SingleInstance {
public:
    InstanceReply ask(const QByteArray&, int) override { return InstanceReply::none; }
    bool listen(std::function<void(const QByteArray&)>) override { return true; }
    QString error() const override { return {}; }
    std::optional<QByteArray> request(const QByteArray&, int) override { return std::nullopt; }
    void setRequestHandler(std::function<bool(const QByteArray&, Reply)>) override {}
    bool agentSilent() const override { return false; }
};

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::forHost() {
    if (HostBackend::nullServices()) return std::make_unique<NoInstance>();
    return std::make_unique<LocalSocket>();
}
