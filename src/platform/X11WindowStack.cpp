#include "platform/X11WindowStack.h"

#include "platform/XcbReply.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::array<const char*, 7> atomNames{
    "_NET_CLIENT_LIST_STACKING",   "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS",  "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_STATE",      "_NET_WM_STATE_HIDDEN"};

// A window's types and states are short lists; a longer one is read only this far.
constexpr uint32_t atomListLength = 32;
// Far more top-level windows than any desktop keeps.
constexpr uint32_t clientListLength = 4096;

template <typename T>
std::vector<T> values(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const T*>(xcb_get_property_value(reply));
    return {data, data + xcb_get_property_value_length(reply) / 4};
}

// Four margins, left, right, top and bottom, as the window manager and GTK write them.
std::optional<std::array<int, 4>> extents(const xcb_get_property_reply_t* reply) {
    const std::vector<uint32_t> v = values<uint32_t>(reply);
    if (v.size() != 4) return std::nullopt;
    return std::array<int, 4>{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

bool holds(const std::vector<xcb_atom_t>& list, xcb_atom_t atom) {
    return atom != xcb_atom_t(XCB_ATOM_NONE) && std::find(list.begin(), list.end(), atom) != list.end();
}

// What is asked of one window, sent before any answer is read.
struct Questions {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t place;
    xcb_get_property_cookie_t frame, gtkFrame, type, state;
};

}  // namespace

X11WindowStack::X11WindowStack(xcb_connection_t* c, xcb_window_t rootWindow) : connection(c), root(rootWindow) {}

bool X11WindowStack::internAtoms() {
    std::array<xcb_intern_atom_cookie_t, Atom::count> cookies{};
    for (std::size_t i = 0; i < cookies.size(); ++i)
        cookies[i] =
            xcb_intern_atom(connection, 0, uint16_t(std::char_traits<char>::length(atomNames[i])), atomNames[i]);
    bool all = true;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && reply;
    }
    return all;
}

std::vector<QRect> X11WindowStack::frames(const std::vector<std::uint32_t>& own) {
    if (!interned) interned = internAtoms();
    if (!interned) return {};

    // Both the manager's list and the window tree are asked for at once; the tree serves only where
    // the manager keeps no list.
    const xcb_get_property_cookie_t listCookie =
        xcb_get_property(connection, 0, root, atoms[clientListStacking], XCB_ATOM_WINDOW, 0, clientListLength);
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(connection, root);
    const XcbReply<xcb_get_property_reply_t> listReply(xcb_get_property_reply(connection, listCookie, nullptr));
    const XcbReply<xcb_query_tree_reply_t> treeReply(xcb_query_tree_reply(connection, treeCookie, nullptr));
    std::vector<xcb_window_t> stacked = values<xcb_window_t>(listReply.get());
    const bool managed = !stacked.empty();
    if (!managed && treeReply) {
        const xcb_window_t* children = xcb_query_tree_children(treeReply.get());
        stacked.assign(children, children + xcb_query_tree_children_length(treeReply.get()));
    }

    std::vector<Questions> asked;
    asked.reserve(stacked.size());
    for (const xcb_window_t w : stacked) {
        if (std::find(own.begin(), own.end(), w) != own.end()) continue;
        asked.push_back({w, xcb_get_window_attributes(connection, w), xcb_get_geometry(connection, w),
                         xcb_translate_coordinates(connection, w, root, 0, 0),
                         xcb_get_property(connection, 0, w, atoms[frameExtents], XCB_ATOM_CARDINAL, 0, 4),
                         xcb_get_property(connection, 0, w, atoms[gtkFrameExtents], XCB_ATOM_CARDINAL, 0, 4),
                         xcb_get_property(connection, 0, w, atoms[windowType], XCB_ATOM_ATOM, 0, atomListLength),
                         xcb_get_property(connection, 0, w, atoms[state], XCB_ATOM_ATOM, 0, atomListLength)});
    }

    std::vector<QRect> frames;
    // Every answer is read, also those of windows already left out, so that none stays queued.
    for (const Questions& q : asked) {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, q.attributes, nullptr));
        const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, q.geometry, nullptr));
        const XcbReply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(connection, q.place, nullptr));
        const XcbReply<xcb_get_property_reply_t> frame(xcb_get_property_reply(connection, q.frame, nullptr));
        const XcbReply<xcb_get_property_reply_t> gtkFrame(xcb_get_property_reply(connection, q.gtkFrame, nullptr));
        const XcbReply<xcb_get_property_reply_t> type(xcb_get_property_reply(connection, q.type, nullptr));
        const XcbReply<xcb_get_property_reply_t> states(xcb_get_property_reply(connection, q.state, nullptr));
        // A window that went away since the list was read answers none of them.
        if (!attributes || !geometry || !place) continue;
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        if (holds(values<xcb_atom_t>(type.get()), atoms[typeDesktop])
            || holds(values<xcb_atom_t>(states.get()), atoms[stateHidden]))
            continue;
        // The border (zero under most managers) belongs to what the user sees of the window.
        const int border = geometry->border_width;
        QRect r(place->dst_x - border, place->dst_y - border, geometry->width + 2 * border,
                geometry->height + 2 * border);
        if (const auto gtk = extents(gtkFrame.get())) r.adjust((*gtk)[0], (*gtk)[2], -(*gtk)[1], -(*gtk)[3]);
        if (const auto outer = managed ? extents(frame.get()) : std::nullopt)
            r.adjust(-(*outer)[0], -(*outer)[2], (*outer)[1], (*outer)[3]);
        if (!r.isEmpty()) frames.push_back(r);
    }
    std::reverse(frames.begin(), frames.end());
    return frames;
}
