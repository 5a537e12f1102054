#include "ClipboardReader.h"

#include <xcb/xfixes.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

int eventType(const xcb_generic_event_t* e) { return e->response_type & 0x7f; }

}  // namespace

ClipboardReader::ClipboardReader(const QString& display) {
    conn = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(conn)) {
        failure = QStringLiteral("cannot connect to ") + display;
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    window = xcb_generate_id(conn);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    clipboard = atom("CLIPBOARD");
    property = atom("GLIMMERLY_PASTE");
    incr = atom("INCR");
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(conn, xcb_xfixes_query_version(conn, 5, 0), nullptr));
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(conn, &xcb_xfixes_id);
    if (!version || !xfixes || !xfixes->present) {
        failure = QStringLiteral("the X server has no XFixes");
        return;
    }
    xfixesEvent = xfixes->first_event;
    xcb_xfixes_select_selection_input(conn, window, clipboard, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xcb_flush(conn);
}

ClipboardReader::~ClipboardReader() {
    if (conn) xcb_disconnect(conn);
}

xcb_atom_t ClipboardReader::atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_generic_event_t* ClipboardReader::waitFor(const std::function<bool(xcb_generic_event_t*)>& wanted,
                                              std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
            if (wanted(event)) return event;
            if (eventType(event) == XCB_SELECTION_REQUEST) {
                // What this reader holds is no one's to paste: it says so at once.
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                xcb_selection_notify_event_t refusal{};
                refusal.response_type = XCB_SELECTION_NOTIFY;
                refusal.time = request->time;
                refusal.requestor = request->requestor;
                refusal.selection = request->selection;
                refusal.target = request->target;
                refusal.property = XCB_NONE;
                xcb_send_event(conn, false, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&refusal));
                xcb_flush(conn);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(conn)) return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return nullptr;
        pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
        poll(&fd, 1, int(left.count()) + 1);
    }
}

bool ClipboardReader::takeClipboard() {
    // A claim needs a real time: the server's, from a change to a property of our own window.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(conn);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    xcb_generic_event_t* changed = waitFor(
        [&](xcb_generic_event_t* e) {
            return eventType(e) == XCB_PROPERTY_NOTIFY
                   && reinterpret_cast<xcb_property_notify_event_t*>(e)->window == window;
        },
        deadline);
    if (!changed) return false;
    ownedSince = reinterpret_cast<xcb_property_notify_event_t*>(changed)->time;
    std::free(changed);
    xcb_set_selection_owner(conn, window, clipboard, ownedSince);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(conn, xcb_get_selection_owner(conn, clipboard), nullptr));
    return owner && owner->owner == window;
}

bool ClipboardReader::waitForOtherOwner(std::chrono::milliseconds timeout) {
    xcb_generic_event_t* claimed = waitFor(
        [&](xcb_generic_event_t* e) {
            if (eventType(e) != xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) return false;
            const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
            return notify->selection == clipboard && notify->owner != XCB_NONE && notify->owner != window;
        },
        std::chrono::steady_clock::now() + timeout);
    std::free(claimed);
    return claimed != nullptr;
}

std::optional<QByteArray> ClipboardReader::takeProperty(xcb_atom_t* type) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        conn, xcb_get_property(conn, true, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
    if (!reply) return std::nullopt;
    *type = reply->type;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::optional<QByteArray> ClipboardReader::read(const QString& target, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    xcb_delete_property(conn, window, property);
    xcb_convert_selection(conn, window, clipboard, atom(target.toLatin1().constData()), property, XCB_CURRENT_TIME);
    xcb_flush(conn);
    xcb_generic_event_t* answer = waitFor(
        [&](xcb_generic_event_t* e) {
            return eventType(e) == XCB_SELECTION_NOTIFY
                   && reinterpret_cast<xcb_selection_notify_event_t*>(e)->requestor == window;
        },
        deadline);
    if (!answer) return std::nullopt;
    const bool refused = reinterpret_cast<xcb_selection_notify_event_t*>(answer)->property == XCB_NONE;
    std::free(answer);
    if (refused) return std::nullopt;
    xcb_atom_t type = XCB_NONE;
    std::optional<QByteArray> data = takeProperty(&type);
    if (!data || type != incr) return data;
    // In steps: each time the owner puts the next part in the property, which taking it deletes,
    // until an empty part ends the transfer.
    QByteArray whole;
    for (;;) {
        xcb_generic_event_t* part = waitFor(
            [&](xcb_generic_event_t* e) {
                if (eventType(e) != XCB_PROPERTY_NOTIFY) return false;
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return notify->window == window && notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE;
            },
            deadline);
        if (!part) return std::nullopt;
        std::free(part);
        const std::optional<QByteArray> bytes = takeProperty(&type);
        if (!bytes) return std::nullopt;
        if (bytes->isEmpty()) return whole;
        whole += *bytes;
    }
}
