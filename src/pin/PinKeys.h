#pragma once

#include <Qt>

#include <optional>

// What a key pressed on a pin asks of it: one table, as the editor's key map.
enum class PinCommand { close, copy, save };

// Escape closes; Ctrl+C copies and Ctrl+S saves, as in the editor. Nothing for any other key.
std::optional<PinCommand> pinCommand(int key, Qt::KeyboardModifiers modifiers);
