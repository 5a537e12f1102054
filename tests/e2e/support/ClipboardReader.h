#pragma once

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>

// A paste as another application makes it, on its own X connection: it follows who owns the
// CLIPBOARD selection (XFixes notifications), can take the selection itself with a short text (as
// when something else was copied last), and reads a target from the owner, large transfers (INCR)
// included.
class ClipboardReader {
public:
    explicit ClipboardReader(const QString& display);
    ~ClipboardReader();
    ClipboardReader(const ClipboardReader&) = delete;
    ClipboardReader& operator=(const ClipboardReader&) = delete;

    // Empty when the connection and the XFixes extension are there; otherwise what is missing.
    QString error() const { return failure; }

    // Makes this reader the owner of CLIPBOARD (it then serves nothing); true once the server says so.
    bool takeClipboard();
    // Waits until a window other than this reader's claims CLIPBOARD; false when none did in time.
    bool waitForOtherOwner(std::chrono::milliseconds timeout);
    // The bytes of the target as the owner sends them; nothing when it refuses or stops answering.
    std::optional<QByteArray> read(const QString& target, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    xcb_atom_t atom(const char* name);
    // The next event that `wanted` accepts (others are dropped), or null after `deadline`.
    xcb_generic_event_t* waitFor(const std::function<bool(xcb_generic_event_t*)>& wanted,
                                 std::chrono::steady_clock::time_point deadline);
    std::optional<QByteArray> takeProperty(xcb_atom_t* type);

    QString failure;
    xcb_connection_t* conn = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0, property = 0, incr = 0;
    uint8_t xfixesEvent = 0;
    xcb_timestamp_t ownedSince = 0;
};
