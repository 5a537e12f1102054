#include "platform/ScreenGrabber.h"

#include "platform/HostBackend.h"
#include "platform/X11Connection.h"
#include "platform/X11ScreenGrabber.h"

namespace {

// A host without a way to read the screen (Wayland until its portal backend exists): every grab
// fails with the reason, which the user sees as the capture alert.
class NoScreenGrabber final : public ScreenGrabber {
public:
    GrabResult grab(const QRect&) override {
        return {{}, QStringLiteral("no X11 display: this session cannot be captured")};
    }
    QString method() const override { return QStringLiteral("none"); }
};

}  // namespace

std::unique_ptr<ScreenGrabber> ScreenGrabber::forHost() {
    if (HostBackend::nullServices()) return std::make_unique<NoScreenGrabber>();
    if (xcb_connection_t* c = X11Connection::fromQt())
        return std::make_unique<X11ScreenGrabber>(c, X11Connection::rootOf(c));
    return std::make_unique<NoScreenGrabber>();
}
