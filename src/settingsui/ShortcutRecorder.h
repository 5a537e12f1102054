#pragma once

#include "settings/Shortcut.h"

#include <QPushButton>

#include <functional>

class QKeyEvent;

// The button that records the capture shortcut. A click starts recording; the next key combination
// that a shortcut can be made of is taken, Escape or a second click ends without a change, and any
// other combination beeps and leaves it listening. While recording, and while its window is the
// active one, it holds the keyboard, so that keys that other programs (or the desktop) have taken
// reach it too, as in other Linux shortcut editors; leaving the window ends recording.
class ShortcutRecorder : public QPushButton {
    Q_OBJECT
public:
    explicit ShortcutRecorder(const Shortcut& shortcut, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // The button's action.
    void toggle();
    // Ends recording; the title shows the shortcut again.
    void stop();
    // Ends recording and shows the given shortcut, the one in force, whatever was recorded last.
    void showInForce(const Shortcut& inForce);

    bool isRecording() const { return recording; }

    // The combination the button shows.
    Shortcut shortcut;
    // Called with each recorded combination.
    std::function<void(const Shortcut&)> onChange;
    // Called with true when recording starts and with false when it ends, whatever the outcome.
    std::function<void(bool)> onRecording;
    // Sounds the refusal; the system beep unless a test listens (the offscreen platform has none).
    std::function<void()> beep;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void start();
    void handleKey(const QKeyEvent& event);
    void showShortcut();

    bool recording = false;
};
