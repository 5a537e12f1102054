#include "platform/WindowStack.h"

#include "platform/HostBackend.h"
#include "platform/X11Connection.h"
#include "platform/X11WindowStack.h"

namespace {

class NoWindowStack final : public WindowStack {
public:
    std::vector<QRect> frames(const std::vector<std::uint32_t>&) override { return {}; }
};

}  // namespace

std::unique_ptr<WindowStack> WindowStack::forHost() {
    xcb_connection_t* c = X11Connection::fromQt();
    if (HostBackend::nullServices() || HostBackend::session() != HostBackend::Session::x11 || !c)
        return std::make_unique<NoWindowStack>();
    return std::make_unique<X11WindowStack>(c, X11Connection::rootOf(c));
}
