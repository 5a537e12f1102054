#include "platform/X11HotKey.h"

#include "platform/KeyCodes.h"
#include "platform/XcbReply.h"

#include <QCoreApplication>

#include <array>

namespace {

constexpr uint16_t numLock = XCB_MOD_MASK_2;
constexpr std::array<uint16_t, 4> lockVariants{0, XCB_MOD_MASK_LOCK, numLock, XCB_MOD_MASK_LOCK | numLock};
// The modifier bits that take part in matching a press: everything but the lock keys and buttons.
constexpr uint16_t meaningful = 0xff & ~(XCB_MOD_MASK_LOCK | numLock);

}  // namespace

X11HotKey::X11HotKey(xcb_connection_t* c, xcb_window_t rootWindow, std::function<void()> action)
    : connection(c), root(rootWindow), onPress(std::move(action)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKey::~X11HotKey() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11HotKey::release() {
    if (!held) return;
    for (uint16_t lock : lockVariants) xcb_ungrab_key(connection, held->keycode, root, held->modifiers | lock);
    xcb_flush(connection);
    held.reset();
}

bool X11HotKey::grab(uint32_t macKeyCode, uint64_t macModifiers) {
    release();
    const std::optional<uint32_t> keycode = KeyCodes::xKeycodeFor(macKeyCode);
    if (!keycode || *keycode > 255) return false;
    const Combination wanted{xcb_keycode_t(*keycode), KeyCodes::xModifiersFor(macModifiers)};

    std::array<xcb_void_cookie_t, lockVariants.size()> cookies;
    for (size_t i = 0; i < lockVariants.size(); ++i)
        cookies[i] = xcb_grab_key_checked(connection, 0, root, wanted.modifiers | lockVariants[i], wanted.keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    for (size_t i = 0; i < lockVariants.size(); ++i) {
        // BadAccess (another client holds it) is the usual refusal; any other error refuses too.
        XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookies[i]));
        refused = refused || error != nullptr;
    }
    held = wanted;
    if (refused) {
        // Drop the variants that did succeed: a half-held combination would work only with some
        // lock keys lit.
        release();
        return false;
    }
    return true;
}

bool X11HotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!held || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (press->event != root || press->detail != held->keycode || (press->state & meaningful) != held->modifiers)
        return false;
    // Queued, so that the action runs after the event has been handled; the context object makes a
    // press that is still queued when this object dies run nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (onPress) onPress();
        },
        Qt::QueuedConnection);
    return true;
}
