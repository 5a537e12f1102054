#pragma once

#include "editor/Annotation.h"

#include <QPointF>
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
    dropMark,      // Escape while a mark is picked up: it is let go
    deleteMark,    // Delete or Backspace while a mark is picked up
    finish,        // Escape otherwise: leave the capture
    copy,
    copyText,  // the text in the selection's picture to the clipboard (Ctrl+Shift+C)
    save,      // as the user set: straight into the saving folder, or through the dialog
    saveAs,    // the save dialog, whatever the setting (Ctrl+Shift+S)
    print,
    pin,  // the selection as a window of its own above the others (Ctrl+T)
    undo,
    redo,  // Ctrl+Shift+Z or Ctrl+Y
    selectAll,
    startPicking,
    toggleTool,  // a tool's letter: select it, or switch it off when it is already selected
    nudge,       // an arrow key: move the selection (or grow it, with Alt) by `offset`
    standard,
};

// The editor state the key map looks at.
struct KeyState {
    bool picking = false;
    bool textOpen = false;
    bool hasSelection = false;
    bool paletteOpen = false;
    bool markPicked = false;
    bool canReadText = false;  // this build recognises text; without it Ctrl+Shift+C copies the picture
    bool readingText = false;
};

struct KeyAction {
    KeyCommand command = KeyCommand::standard;
    std::optional<Tool> tool;  // set for toggleTool
    // For nudge: the step in view points (y up), 1 point or 10 with Shift; grow: Alt was held, the
    // selection's right and bottom edges move instead of the whole selection.
    QPointF offset;
    bool grow = false;
    bool operator==(const KeyAction&) const = default;
};

// The key map: one table walked in order, the first matching row decides. The editor's command
// modifier is Ctrl (Qt::ControlModifier), as in every Linux application. key is Qt's key code,
// text the event's text; letters are read from the key code, since the text of a Ctrl
// combination is a control character.
KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, const QString& text, const KeyState& state);
KeyAction keyAction(const QKeyEvent& event, const KeyState& state);
