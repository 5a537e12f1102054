#include "editor/KeyMap.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    KeyState state;
    KeyAction expected;
};

constexpr KeyState none{};
constexpr KeyState selected{false, false, true};
constexpr KeyState typing{false, true, true};
constexpr KeyState picking{true, false, true};
constexpr KeyState pickingWhileTyping{true, true, true};
constexpr KeyState paletteWhileTyping{false, true, true, true};
constexpr KeyState readable{false, false, true, false, true};
constexpr KeyState reading{false, true, true, true, true, true};
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers noMods = Qt::NoModifier;
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

KeyAction is(KeyCommand c) { return {c, std::nullopt}; }
KeyAction toggles(Tool t) { return {KeyCommand::toggleTool, t}; }

// A Ctrl combination's text is the control character, as X11 delivers it.
QString control(char letter) { return QString(QChar(letter - 'a' + 1)); }

}  // namespace

TEST(KeyMapTest, EveryRowOfTheTableThroughRealKeyEvents) {
    const std::vector<KeyCase> cases{
        {"escape leaves the eyedropper first", Qt::Key_Escape, noMods, "\x1b", pickingWhileTyping,
         is(KeyCommand::leavePicking)},
        {"escape closes the open palette before all but the eyedropper", Qt::Key_Escape, noMods, "\x1b",
         paletteWhileTyping, is(KeyCommand::closePalette)},
        {"escape then commits the text", Qt::Key_Escape, noMods, "\x1b", typing, is(KeyCommand::commitText)},
        {"escape otherwise finishes", Qt::Key_Escape, noMods, "\x1b", selected, is(KeyCommand::finish)},
        {"escape without selection finishes", Qt::Key_Escape, noMods, "\x1b", none, is(KeyCommand::finish)},
        {"ctrl+c copies", Qt::Key_C, ctrl, control('c'), selected, is(KeyCommand::copy)},
        {"escape while reading text cancels the reading before all else", Qt::Key_Escape, noMods, "\x1b", reading,
         is(KeyCommand::cancelText)},
        {"ctrl+shift+c copies the text", Qt::Key_C, ctrl | Qt::ShiftModifier, control('c'), readable,
         is(KeyCommand::copyText)},
        {"ctrl+shift+c copies the picture in a build that reads no text", Qt::Key_C, ctrl | Qt::ShiftModifier,
         control('c'), selected, is(KeyCommand::copy)},
        {"ctrl+c still copies the picture", Qt::Key_C, ctrl, control('c'), readable, is(KeyCommand::copy)},
        {"ctrl+s saves", Qt::Key_S, ctrl, control('s'), selected, is(KeyCommand::save)},
        {"ctrl+p prints", Qt::Key_P, ctrl, control('p'), selected, is(KeyCommand::print)},
        {"ctrl+z undoes", Qt::Key_Z, ctrl, control('z'), selected, is(KeyCommand::undo)},
        {"ctrl+a selects all", Qt::Key_A, ctrl, control('a'), none, is(KeyCommand::selectAll)},
        {"ctrl+c without selection still copies (and beeps there)", Qt::Key_C, ctrl, control('c'), none,
         is(KeyCommand::copy)},
        {"i starts the eyedropper", Qt::Key_I, noMods, "i", selected, is(KeyCommand::startPicking)},
        {"shift+i too", Qt::Key_I, Qt::ShiftModifier, "I", selected, is(KeyCommand::startPicking)},
        {"i without selection is standard", Qt::Key_I, noMods, "i", none, is(KeyCommand::standard)},
        {"ctrl+i is standard", Qt::Key_I, ctrl, control('i'), selected, is(KeyCommand::standard)},
        {"return copies", Qt::Key_Return, noMods, "\r", selected, is(KeyCommand::copy)},
        {"ctrl+return copies", Qt::Key_Return, ctrl, "\r", selected, is(KeyCommand::copy)},
        {"keypad enter copies", Qt::Key_Enter, keypad, "\r", selected, is(KeyCommand::copy)},
        {"return without selection copies (and beeps there)", Qt::Key_Return, noMods, "\r", none, is(KeyCommand::copy)},
        {"ctrl+r is standard, not a tool", Qt::Key_R, ctrl, control('r'), selected, is(KeyCommand::standard)},
        {"ctrl+q is standard", Qt::Key_Q, ctrl, control('q'), selected, is(KeyCommand::standard)},
        {"a tool letter without selection is standard", Qt::Key_R, noMods, "r", none, is(KeyCommand::standard)},
        {"p selects the pencil", Qt::Key_P, noMods, "p", selected, toggles(Tool::pencil)},
        {"l the line", Qt::Key_L, noMods, "l", selected, toggles(Tool::line)},
        {"a the arrow", Qt::Key_A, noMods, "a", selected, toggles(Tool::arrow)},
        {"r the rectangle", Qt::Key_R, noMods, "r", selected, toggles(Tool::rectangle)},
        {"shift+R the rectangle too", Qt::Key_R, Qt::ShiftModifier, "R", selected, toggles(Tool::rectangle)},
        {"e the ellipse", Qt::Key_E, noMods, "e", selected, toggles(Tool::ellipse)},
        {"m the highlighter", Qt::Key_M, noMods, "m", selected, toggles(Tool::marker)},
        {"t the text", Qt::Key_T, noMods, "t", selected, toggles(Tool::text)},
        {"x pixelate", Qt::Key_X, noMods, "x", selected, toggles(Tool::pixelate)},
        {"another letter is standard", Qt::Key_Q, noMods, "q", selected, is(KeyCommand::standard)},
        {"space is standard", Qt::Key_Space, noMods, " ", selected, is(KeyCommand::standard)},
        {"a bare modifier is standard", Qt::Key_Control, ctrl, "", selected, is(KeyCommand::standard)},
    };
    for (const KeyCase& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(keyAction(event, c.state), c.expected) << c.name;
    }
}
