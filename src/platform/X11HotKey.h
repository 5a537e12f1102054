#pragma once

#include "platform/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

#include <optional>

// A passive grab of the key on the root window. The server answers BadAccess when another client
// already grabbed the same key and modifiers, which is what "refused" means here. Because the grab
// matches the modifier state exactly, the combination is also grabbed with Caps Lock and Num Lock
// (Mod2 on every common keymap) held, so that a lit lock key does not silently disable the shortcut.
class X11HotKey final : public QObject, public QAbstractNativeEventFilter, public GlobalHotKey {
public:
    X11HotKey(xcb_connection_t* connection, xcb_window_t root, std::function<void()> onPress);
    ~X11HotKey() override;

    bool grab(uint32_t macKeyCode, uint64_t macModifiers) override;
    void release() override;
    QString method() const override { return QStringLiteral("x11"); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Combination {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    xcb_connection_t* connection;
    xcb_window_t root;
    std::function<void()> onPress;
    std::optional<Combination> held;
};
