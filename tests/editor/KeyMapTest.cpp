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
constexpr KeyState markPicked{false, false, true, false, true};
constexpr KeyState readable{false, false, true, false, false, true};
constexpr KeyState reading{false, true, true, true, false, true, true};
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers noMods = Qt::NoModifier;
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

KeyAction is(KeyCommand c) { return {c, std::nullopt, {}, false}; }
KeyAction toggles(Tool t) { return {KeyCommand::toggleTool, t, {}, false}; }
KeyAction nudges(QPointF step) { return {KeyCommand::nudge, std::nullopt, step, false}; }
KeyAction grows(QPointF step) { return {KeyCommand::nudge, std::nullopt, step, true}; }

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
        {"escape lets a picked-up mark go before finishing", Qt::Key_Escape, noMods, "\x1b", markPicked,
         is(KeyCommand::dropMark)},
        {"delete removes the picked-up mark", Qt::Key_Delete, noMods, "\x7f", markPicked, is(KeyCommand::deleteMark)},
        {"backspace too", Qt::Key_Backspace, noMods, "\b", markPicked, is(KeyCommand::deleteMark)},
        {"delete without a picked-up mark is standard", Qt::Key_Delete, noMods, "\x7f", selected,
         is(KeyCommand::standard)},
        {"an arrow with a picked-up mark nudges (the mark)", Qt::Key_Left, noMods, "", markPicked, nudges({-1, 0})},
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
        {"ctrl+shift+s always asks where", Qt::Key_S, ctrl | Qt::ShiftModifier, control('s'), selected,
         is(KeyCommand::saveAs)},
        {"ctrl+p prints", Qt::Key_P, ctrl, control('p'), selected, is(KeyCommand::print)},
        {"ctrl+t pins, not the text tool", Qt::Key_T, ctrl, control('t'), selected, is(KeyCommand::pin)},
        {"ctrl+t while typing pins too", Qt::Key_T, ctrl, control('t'), typing, is(KeyCommand::pin)},
        {"ctrl+z undoes", Qt::Key_Z, ctrl, control('z'), selected, is(KeyCommand::undo)},
        {"ctrl+shift+z redoes", Qt::Key_Z, ctrl | Qt::ShiftModifier, control('z'), selected, is(KeyCommand::redo)},
        {"ctrl+y redoes", Qt::Key_Y, ctrl, control('y'), selected, is(KeyCommand::redo)},
        {"shift+z alone is no command", Qt::Key_Z, Qt::ShiftModifier, "Z", selected, is(KeyCommand::standard)},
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
        {"right moves the selection a point", Qt::Key_Right, keypad, "", selected, nudges({1, 0})},
        {"shift+up ten points up", Qt::Key_Up, Qt::ShiftModifier | keypad, "", selected, nudges({0, 10})},
        {"alt+shift+down grows ten points down", Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, "", selected,
         grows({0, -10})},
        {"alt+left shrinks a point", Qt::Key_Left, Qt::AltModifier, "", selected, grows({-1, 0})},
        {"an arrow while typing is standard", Qt::Key_Left, noMods, "", typing, is(KeyCommand::standard)},
        {"an arrow without selection is standard", Qt::Key_Left, noMods, "", none, is(KeyCommand::standard)},
        {"an arrow in the eyedropper is standard", Qt::Key_Left, noMods, "", picking, is(KeyCommand::standard)},
        {"another letter is standard", Qt::Key_Q, noMods, "q", selected, is(KeyCommand::standard)},
        {"space is standard", Qt::Key_Space, noMods, " ", selected, is(KeyCommand::standard)},
        {"a bare modifier is standard", Qt::Key_Control, ctrl, "", selected, is(KeyCommand::standard)},
    };
    for (const KeyCase& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(keyAction(event, c.state), c.expected) << c.name;
    }
}
