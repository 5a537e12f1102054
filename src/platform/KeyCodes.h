#pragma once

#include <Qt>
#include <cstdint>
#include <optional>
#include <span>

// Stored shortcuts name keys by their macOS virtual key code, which is a physical position on the
// keyboard (the ANSI layout's positions, whatever the active layout prints on the key). On X11 the
// same physical key is the evdev code plus 8, so the two numbering schemes map one to one.
namespace KeyCodes {

struct KeyPair {
    uint32_t macKeyCode;
    uint32_t xKeycode;
};

// Every key the table knows, each X keycode at most once.
std::span<const KeyPair> table();

std::optional<uint32_t> xKeycodeFor(uint32_t macKeyCode);
std::optional<uint32_t> macKeyCodeFor(uint32_t xKeycode);

// The macOS modifier bits follow the physical keys: command is the Super key (Mod4), control is
// Ctrl, option is Alt (Mod1), shift is Shift. Other bits are ignored.
uint16_t xModifiersFor(uint64_t macModifiers);
// The reverse, from the modifier state of an X key event; lock and other modifiers are ignored.
uint64_t macModifiersForX(uint16_t xState);
// The reverse, from Qt's key event modifiers; on X11 Qt reports Super as Qt::MetaModifier.
uint64_t macModifiersFor(Qt::KeyboardModifiers modifiers);

}  // namespace KeyCodes
