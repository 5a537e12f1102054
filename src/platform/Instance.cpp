#include "platform/Instance.h"

#include "platform/HostBackend.h"
#include "platform/LocalSocketInstance.h"

namespace {

class LocalSocket final : public SingleInstance {
public:
    bool send(const QByteArray& command, int timeoutMs) override { return Instance::send(command, timeoutMs); }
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

private:
    std::function<bool(const QByteArray&, Reply)> onRequest;
    std::unique_ptr<InstanceServer> server;
};

class NoInstance final : public SingleInstance {
public:
    bool send(const QByteArray&, int) override { return false; }
    bool listen(std::function<void(const QByteArray&)>) override { return true; }
    QString error() const override { return {}; }
    std::optional<QByteArray> request(const QByteArray&, int) override { return std::nullopt; }
    void setRequestHandler(std::function<bool(const QByteArray&, Reply)>) override {}
};

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::forHost() {
    if (HostBackend::nullServices()) return std::make_unique<NoInstance>();
    return std::make_unique<LocalSocket>();
}
