#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Names a physical key by what it types in the user's current keyboard layout with no modifier held.
namespace KeyNames {

// The upper-cased text of the key at this X keycode, or nothing when no layout can be read or the
// key types no printable character.
std::optional<QString> inCurrentLayout(uint32_t xKeycode);

}  // namespace KeyNames
