#pragma once

#include "platform/WindowStack.h"

#include <xcb/xcb.h>

#include <array>

// The windows of an X server, bottom to top as the window manager stacks them
// (_NET_CLIENT_LIST_STACKING), each grown by the frame it draws around it (_NET_FRAME_EXTENTS) and,
// for a window that draws its own decorations, shrunk by the shadow it paints outside them
// (_GTK_FRAME_EXTENTS). Without a window manager that keeps such a list, the root window's children
// in their stacking order stand for the windows: there they are the windows themselves or the
// frames the manager made. Windows that are not viewable (minimised, on another desktop, withdrawn),
// hidden ones (_NET_WM_STATE_HIDDEN) and the desktop's background (_NET_WM_WINDOW_TYPE_DESKTOP) are
// left out. Each read costs two round trips, whatever the number of windows: the list, then every
// window's questions sent together before the first answer is read.
class X11WindowStack final : public WindowStack {
public:
    X11WindowStack(xcb_connection_t* connection, xcb_window_t root);

    std::vector<QRect> frames(const std::vector<std::uint32_t>& own) override;

private:
    enum Atom { clientListStacking, frameExtents, gtkFrameExtents, windowType, typeDesktop, state, stateHidden, count };
    // Interned on the first read rather than at start-up, which has enough to do.
    bool internAtoms();

    xcb_connection_t* connection;
    xcb_window_t root;
    std::array<xcb_atom_t, Atom::count> atoms{};
    bool interned = false;
};
