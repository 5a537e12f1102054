#include "settingsui/ShortcutRecorder.h"

#include "l10n/L10n.h"
#include "platform/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <array>

namespace {

constexpr int widthPt = 160;
constexpr int heightPt = 28;
constexpr uint32_t escapeKey = 53;

// Pressing a modifier or a lock key on its own only changes the state of the next key; the host
// reports it as a key press, which a shortcut is never made of.
constexpr auto modifierKeys = std::to_array<Qt::Key>({
    Qt::Key_Shift,
    Qt::Key_Control,
    Qt::Key_Meta,
    Qt::Key_Alt,
    Qt::Key_AltGr,
    Qt::Key_Super_L,
    Qt::Key_Super_R,
    Qt::Key_Hyper_L,
    Qt::Key_Hyper_R,
    Qt::Key_CapsLock,
    Qt::Key_NumLock,
    Qt::Key_Mode_switch,
});

bool isModifierKey(int key) { return std::ranges::find(modifierKeys, Qt::Key(key)) != modifierKeys.end(); }

}  // namespace

ShortcutRecorder::ShortcutRecorder(const Shortcut& initial, QWidget* parent)
    : QPushButton(parent), shortcut(initial), beep([] { QApplication::beep(); }) {
    setFixedSize(widthPt, heightPt);
    setAccessibleName(L10n::t(QStringLiteral("Atajo para capturar")));
    showShortcut();
    connect(this, &QPushButton::clicked, this, &ShortcutRecorder::toggle);
}

ShortcutRecorder::~ShortcutRecorder() {
    if (recording) qApp->removeEventFilter(this);
}

void ShortcutRecorder::toggle() {
    if (recording)
        stop();
    else
        start();
}

void ShortcutRecorder::start() {
    recording = true;
    setText(L10n::t(QStringLiteral("Pulsa el atajo…")));
    // Every key press delivered to any of our windows comes here first, like a local event monitor.
    qApp->installEventFilter(this);
    if (onRecording) onRecording(true);
    // After the global shortcut has been let go: the keyboard grab then also catches it. The grab
    // is held only while the window is the active one (see eventFilter): a click on the button of
    // a window that is not (without a window manager nothing activates it) asks for it first.
    if (!isActiveWindow()) activateWindow();
    grabKeyboard();
}

void ShortcutRecorder::stop() {
    if (!recording) {
        showShortcut();
        return;
    }
    qApp->removeEventFilter(this);
    releaseKeyboard();
    recording = false;
    showShortcut();
    if (onRecording) onRecording(false);
}

void ShortcutRecorder::showShortcut() { setText(shortcut.display()); }

void ShortcutRecorder::showInForce(const Shortcut& inForce) {
    stop();
    shortcut = inForce;
    showShortcut();
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stop();
    QPushButton::hideEvent(event);
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (!recording) return QPushButton::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted, so that no shortcut of ours (a menu's, a button's) takes the key first; the key
        // press follows.
        event->accept();
        return true;
    case QEvent::KeyPress:
        handleKey(*static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::WindowDeactivate:
        // The user went to another window (a click into another program): recording ends as
        // Escape ends it, and the keys typed there reach that program instead of becoming the
        // shortcut.
        if (watched == window()) stop();
        return false;
    default:
        return false;
    }
}

void ShortcutRecorder::handleKey(const QKeyEvent& event) {
    if (event.isAutoRepeat() || isModifierKey(event.key())) return;
    // The native scan code is the X keycode (evdev code plus 8), on X11 and on Wayland alike: the
    // physical key, whatever the layout prints on it.
    const std::optional<uint32_t> keyCode = KeyCodes::macKeyCodeFor(event.nativeScanCode());
    if (keyCode == escapeKey) {
        stop();
        return;
    }
    // Qt has no flags for Caps Lock or Num Lock; the keypad flag is not a modifier either.
    const Shortcut pressed{keyCode.value_or(UINT32_MAX), KeyCodes::macModifiersFor(event.modifiers())};
    if (!keyCode || !pressed.usable()) {
        if (beep) beep();
        return;
    }
    shortcut = pressed;
    showShortcut();
    if (onChange) onChange(pressed);
    stop();
}
