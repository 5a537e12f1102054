#pragma once

#include "editor/Annotation.h"

#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

// What a key press asks of the editor. standard hands the key back to Qt's own handling.
enum class KeyCommand {
    leavePicking,  // Escape while the eyedropper is on
    cancelText,    // Escape while the text of the selection is being read
    closePalette,  // Escape while the colour palette is open, as any popup closes
    commitText,    // Escape while a text field is open
    finish,        // Escape otherwise: leave the capture
    copy,
    copyText,  // the text in the selection's picture to the clipboard (Ctrl+Shift+C)
    save,
    print,
    undo,
    selectAll,
    startPicking,
    toggleTool,  // a tool's letter: select it, or switch it off when it is already selected
    standard,
};

// The editor state the key map looks at.
struct KeyState {
    bool picking = false;
    bool textOpen = false;
    bool hasSelection = false;
    bool paletteOpen = false;
    bool canReadText = false;  // this build recognises text; without it Ctrl+Shift+C copies the picture
    bool readingText = false;
};

struct KeyAction {
    KeyCommand command = KeyCommand::standard;
    std::optional<Tool> tool;  // set for toggleTool
    bool operator==(const KeyAction&) const = default;
};

// The key map: one table walked in order, the first matching row decides. The editor's command
// modifier is Ctrl (Qt::ControlModifier), as in every Linux application. key is Qt's key code,
// text the event's text; letters are read from the key code, since the text of a Ctrl
// combination is a control character.
KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, const QString& text, const KeyState& state);
KeyAction keyAction(const QKeyEvent& event, const KeyState& state);
