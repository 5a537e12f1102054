#include "editor/KeyMap.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// withShift: Ctrl and Shift both held.
enum class Ctrl { any, held, withShift, notHeld };
enum class When {
    always,
    picking,
    paletteOpen,
    textOpen,
    markPicked,
    hasSelection,
    noSelection,
    nudgeable,
    canReadText,
    readingText
};
// A row matches one key code, one letter, any tool letter, or (neither) any key.
enum class Match { key, letter, toolLetter, arrowKey, anyKey };

struct Rule {
    Match match;
    int key;      // Qt::Key for Match::key
    char letter;  // lower case, for Match::letter
    Ctrl ctrl;
    When when;
    KeyCommand command;
};

constexpr std::array<Rule, 26> rules{{
    {Match::key, Qt::Key_Escape, 0, Ctrl::any, When::readingText, KeyCommand::cancelText},
    {Match::key, Qt::Key_Escape, 0, Ctrl::any, When::picking, KeyCommand::leavePicking},
    {Match::key, Qt::Key_Escape, 0, Ctrl::any, When::paletteOpen, KeyCommand::closePalette},
    {Match::key, Qt::Key_Escape, 0, Ctrl::any, When::textOpen, KeyCommand::commitText},
    {Match::key, Qt::Key_Escape, 0, Ctrl::any, When::markPicked, KeyCommand::dropMark},
    {Match::key, Qt::Key_Escape, 0, Ctrl::any, When::always, KeyCommand::finish},
    {Match::key, Qt::Key_Delete, 0, Ctrl::notHeld, When::markPicked, KeyCommand::deleteMark},
    {Match::key, Qt::Key_Backspace, 0, Ctrl::notHeld, When::markPicked, KeyCommand::deleteMark},
    {Match::letter, 0, 'c', Ctrl::withShift, When::canReadText, KeyCommand::copyText},
    {Match::letter, 0, 'c', Ctrl::held, When::always, KeyCommand::copy},
    {Match::letter, 0, 's', Ctrl::withShift, When::always, KeyCommand::saveAs},
    {Match::letter, 0, 's', Ctrl::held, When::always, KeyCommand::save},
    {Match::letter, 0, 'p', Ctrl::held, When::always, KeyCommand::print},
    {Match::letter, 0, 't', Ctrl::held, When::always, KeyCommand::pin},
    {Match::letter, 0, 'z', Ctrl::withShift, When::always, KeyCommand::redo},
    {Match::letter, 0, 'z', Ctrl::held, When::always, KeyCommand::undo},
    {Match::letter, 0, 'y', Ctrl::held, When::always, KeyCommand::redo},
    {Match::letter, 0, 'a', Ctrl::held, When::always, KeyCommand::selectAll},
    {Match::letter, 0, 'i', Ctrl::notHeld, When::hasSelection, KeyCommand::startPicking},
    {Match::key, Qt::Key_Return, 0, Ctrl::any, When::always, KeyCommand::copy},
    {Match::key, Qt::Key_Enter, 0, Ctrl::any, When::always, KeyCommand::copy},
    {Match::anyKey, 0, 0, Ctrl::held, When::always, KeyCommand::standard},
    {Match::anyKey, 0, 0, Ctrl::any, When::noSelection, KeyCommand::standard},
    {Match::toolLetter, 0, 0, Ctrl::any, When::always, KeyCommand::toggleTool},
    {Match::arrowKey, 0, 0, Ctrl::notHeld, When::nudgeable, KeyCommand::nudge},
    {Match::anyKey, 0, 0, Ctrl::any, When::always, KeyCommand::standard},
}};

bool holds(When when, const KeyState& s) {
    switch (when) {
    case When::always:
        return true;
    case When::picking:
        return s.picking;
    case When::paletteOpen:
        return s.paletteOpen;
    case When::textOpen:
        return s.textOpen;
    case When::markPicked:
        return s.markPicked;
    case When::hasSelection:
        return s.hasSelection;
    case When::noSelection:
        return !s.hasSelection;
    case When::nudgeable:
        return s.hasSelection && !s.textOpen && !s.picking;
    case When::canReadText:
        return s.canReadText;
    case When::readingText:
        return s.readingText;
    }
    return false;
}

// The direction of an arrow key in view coordinates (y up); nothing for any other key.
std::optional<QPointF> arrowDirection(int key) {
    switch (key) {
    case Qt::Key_Left:
        return QPointF(-1, 0);
    case Qt::Key_Right:
        return QPointF(1, 0);
    case Qt::Key_Up:
        return QPointF(0, 1);
    case Qt::Key_Down:
        return QPointF(0, -1);
    default:
        return std::nullopt;
    }
}

// Arrow keys move by one point, or by this many with Shift.
constexpr double bigNudge = 10;

// The characters of the key without modifiers, lower-cased: from the key code for letters (their
// text under Ctrl is a control character), from the text otherwise.
QString characters(int key, const QString& text) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(u'a' + (key - Qt::Key_A)));
    return text.toLower();
}

}  // namespace

KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, const QString& text, const KeyState& state) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const QString c = characters(key, text);
    const std::optional<Tool> tool = c.size() == 1 ? toolForLetter(c.front()) : std::nullopt;
    for (const Rule& rule : rules) {
        if ((rule.ctrl == Ctrl::held && !ctrl) || (rule.ctrl == Ctrl::withShift && !(ctrl && shift))
            || (rule.ctrl == Ctrl::notHeld && ctrl) || !holds(rule.when, state))
            continue;
        switch (rule.match) {
        case Match::key:
            if (key != rule.key) continue;
            break;
        case Match::letter:
            if (c != QLatin1Char(rule.letter)) continue;
            break;
        case Match::toolLetter:
            if (!tool) continue;
            return {rule.command, tool, {}, false};
        case Match::arrowKey:
            if (const std::optional<QPointF> direction = arrowDirection(key))
                return {rule.command, std::nullopt, *direction * (shift ? bigNudge : 1),
                        modifiers.testFlag(Qt::AltModifier)};
            continue;
        case Match::anyKey:
            break;
        }
        return {rule.command, std::nullopt, {}, false};
    }
    return {};
}

KeyAction keyAction(const QKeyEvent& event, const KeyState& state) {
    return keyAction(event.key(), event.modifiers(), event.text(), state);
}
