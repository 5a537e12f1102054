#pragma once

#include "l10n/L10n.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The capture shortcut: a key and its modifiers, stored in the macOS form on every host so that the
// stored value is the same everywhere. keyCode is the macOS virtual key code (physical key position);
// modifiers keeps the AppKit flag bits. On Linux command is the Super key (see platform/KeyCodes.h).
struct Shortcut {
    static constexpr uint64_t shift = 0x20000;
    static constexpr uint64_t control = 0x40000;
    static constexpr uint64_t option = 0x80000;
    static constexpr uint64_t command = 0x100000;
    // The four bits that mean something; every other bit (Caps Lock, Fn, device bits) is ignored.
    static constexpr uint64_t meaningful = shift | control | option | command;
    // Key codes 96 to 122 are the function-key block (F1 to F16 with Help, Home, End, Page Up, Page
    // Down and Forward Delete); only these make a shortcut without a modifier.
    static constexpr uint32_t firstBareKey = 96;
    static constexpr uint32_t lastBareKey = 122;

    uint32_t keyCode = 7;                  // X
    uint64_t modifiers = shift | command;  // ⇧⌘X, Shift+Super+X on Linux

    static Shortcut defaultShortcut() { return {}; }

    // Whether this combination may be the capture shortcut: a key the host can map, with at least
    // one of the four modifiers unless it is in the function-key block. A bare letter would take
    // that key away from every application on the desktop.
    bool usable() const;

    // The host's notation: "Shift+Super+X" style on Linux (modifier order ⌃⌥⇧⌘, host words).
    QString display() const;
    // The macOS glyph notation "⇧⌘X", kept for the macOS build.
    QString glyphDisplay() const;
    // Carbon's hot-key modifier mask: command 0x100, shift 0x200, option 0x800, control 0x1000.
    uint32_t carbonModifiers() const;
    // Space, Return, Escape, Tab and F1 to F15 have fixed names; any other key is named by what it
    // types in the current keyboard layout, upper-cased, or "?".
    static QString keyName(uint32_t keyCode);

    // The same in a given interface language (only the space bar's name is translated).
    QString display(Lang lang) const;
    QString glyphDisplay(Lang lang) const;
    static QString keyName(uint32_t keyCode, Lang lang);

    // JSON with the members "keyCode" and "modifiers", no whitespace.
    QByteArray toJson() const;
    // Nothing unless the bytes are a JSON object whose keyCode is a whole number in [0, 2^32) and whose
    // modifiers is a whole number in [0, 2^63); other members are ignored.
    static std::optional<Shortcut> fromJson(const QByteArray& json);

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
