#pragma once

#include <QString>

// The string tables name keys with the macOS glyphs ("⌘C", "  ⌘Z", "Copiar  ⌘C · Intro"). On this
// host the editor's commands are Ctrl+C and so on, so texts are rewritten here at display time and the
// table keys stay as they are: a run of modifier glyphs becomes the host words in the host's order
// ("⇧⌘Z" reads "Ctrl+Shift+Z"), and key glyphs become key names ("⎋" reads "Esc").
//
// This is for the editor's own commands, where ⌘ is Ctrl. A global shortcut (the capture hot key)
// maps ⌘ to Super instead and is shown with Shortcut's display, not with this function.
QString hostKeys(const QString& text);
