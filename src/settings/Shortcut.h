#pragma once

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

    uint32_t keyCode = 7;                // X
    uint64_t modifiers = shift | command; // ⇧⌘X, Super+Shift+X on Linux

    static Shortcut defaultShortcut() { return {}; }

    // The host's notation: "Shift+Super+X" style on Linux (modifier order ⌃⌥⇧⌘, host words).
    QString display() const;
    // The macOS glyph notation "⇧⌘X", kept for the macOS build.
    QString glyphDisplay() const;
    uint32_t carbonModifiers() const;
    static QString keyName(uint32_t keyCode);

    // JSON with the members "keyCode" and "modifiers", no whitespace.
    QByteArray toJson() const;
    static std::optional<Shortcut> fromJson(const QByteArray& json);

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
