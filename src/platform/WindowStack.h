#pragma once

#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

// The top-level windows of other programs as the desktop shows them: for each, its outer frame (the
// decorations the window manager draws included) in the host's device pixels, the root window's on
// X11. Topmost first. On Wayland a client cannot know other windows' places, and the list is empty.
class WindowStack {
public:
    virtual ~WindowStack() = default;

    // The windows shown now, leaving out those whose native ids are in `own` (our own windows), the
    // desktop's background and windows that are not on screen. Any thread may call it.
    virtual std::vector<QRect> frames(const std::vector<std::uint32_t>& own) = 0;

    // The stack of the running session; one that lists nothing where the host cannot say.
    static std::unique_ptr<WindowStack> forHost();
};
