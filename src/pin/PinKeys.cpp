#include "pin/PinKeys.h"

namespace {

struct PinKey {
    int key;
    bool ctrl;  // Ctrl held, and neither Shift nor Alt
    PinCommand command;
};

constexpr PinKey kPinKeys[] = {
    {Qt::Key_Escape, false, PinCommand::close},
    {Qt::Key_C, true, PinCommand::copy},
    {Qt::Key_S, true, PinCommand::save},
};

}  // namespace

std::optional<PinCommand> pinCommand(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const PinKey& row : kPinKeys)
        if (row.key == key && held == (row.ctrl ? Qt::KeyboardModifiers(Qt::ControlModifier) : Qt::NoModifier))
            return row.command;
    return std::nullopt;
}
