#pragma once

#include "platform/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <linux/input-event-codes.h>

// Key presses as the X11 platform delivers them: the Qt key and modifiers with the physical key's X
// keycode (evdev code plus 8) as the native scan code, sent to the widget that has the keyboard.
namespace KeyPresses {

inline void press(QWidget* target, int evdevCode, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  quint32 xState = 0) {
    const quint32 keycode = quint32(evdevCode + 8);
    QKeyEvent down(QEvent::KeyPress, key, modifiers, keycode, 0, xState);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, keycode, 0, xState);
    QApplication::sendEvent(target, &up);
}

}  // namespace KeyPresses
