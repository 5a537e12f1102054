#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <xkbcommon/xkbcommon.h>

struct xcb_connection_t;

// The xkbcommon backend of KeyNames, in pieces so that tests can name keys in a chosen layout.
namespace XkbKeyNames {

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapDeleter>;

// A keymap and the layout (xkb group) that is active in it.
struct Layout {
    Keymap keymap;
    xkb_layout_index_t active = 0;
};

// The core keyboard's keymap and active layout as the X server has them now.
std::optional<Layout> fromServer(xcb_connection_t* connection);
// The keymap a session without an X server gets: the XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT and
// _OPTIONS variables, else the system's defaults.
std::optional<Layout> fromEnvironment();

// What the key types in that layout with no modifier, upper-cased; nothing for a key without a
// printable character. Dead keys are named by their accent.
std::optional<QString> name(xkb_keymap* keymap, xkb_layout_index_t layout, uint32_t xKeycode);

}  // namespace XkbKeyNames
