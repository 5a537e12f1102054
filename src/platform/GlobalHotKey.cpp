#include "platform/GlobalHotKey.h"

#include "platform/HostBackend.h"
#include "platform/X11Connection.h"
#include "platform/X11HotKey.h"

namespace {

// Without X11 (Wayland until its portal backend exists) no combination can be taken; the desktop's
// own shortcut settings can still run "glimmerly --capture".
class NoHotKey final : public GlobalHotKey {
public:
    bool grab(uint32_t, uint64_t) override { return false; }
    void release() override {}
};

}  // namespace

std::unique_ptr<GlobalHotKey> GlobalHotKey::forHost(std::function<void()> onPress) {
    if (HostBackend::nullServices()) return std::make_unique<NoHotKey>();
    if (xcb_connection_t* c = X11Connection::fromQt())
        return std::make_unique<X11HotKey>(c, X11Connection::rootOf(c), std::move(onPress));
    return std::make_unique<NoHotKey>();
}
