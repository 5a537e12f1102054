#include "settingsui/ShortcutRecorder.h"

#include "KeyPresses.h"
#include "l10n/L10n.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using KeyPresses::press;

constexpr quint32 xLock = 0x02;  // the Caps Lock bit of an X key event's state
constexpr quint32 xMod4 = 0x40;  // Super

class Recorder : public ::testing::Test {
protected:
    Recorder() {
        recorder.beep = [this] { ++beeps; };
        recorder.onChange = [this](const Shortcut& s) { changes.push_back(s); };
        recorder.onRecording = [this](bool on) { listening.push_back(on); };
        recorder.show();
    }

    void click() { QTest::mouseClick(&recorder, Qt::LeftButton); }
    QString prompt() const { return L10n::t(QStringLiteral("Pulsa el atajo…")); }

    const Shortcut initial{7, Shortcut::shift | Shortcut::command};
    ShortcutRecorder recorder{initial};
    int beeps = 0;
    std::vector<Shortcut> changes;
    std::vector<bool> listening;
};

}  // namespace

TEST_F(Recorder, StartsIdleShowingTheShortcut) {
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), initial.display());
    EXPECT_EQ(recorder.size(), QSize(160, 28));
    EXPECT_EQ(recorder.accessibleName(), L10n::t(QStringLiteral("Atajo para capturar")));
}

TEST_F(Recorder, EscapeEndsRecordingWithoutAChange) {
    click();
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), prompt());
    press(&recorder, KEY_ESC, Qt::Key_Escape);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), initial.display());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(listening, (std::vector<bool>{true, false}));
}

TEST_F(Recorder, ASecondClickEndsRecordingWithoutAChange) {
    click();
    click();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), initial.display());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(listening, (std::vector<bool>{true, false}));
}

// Keys outside the function-key block need a modifier; a refusal beeps and keeps listening.
TEST_F(Recorder, BareKeysOutsideTheFunctionBlockBeepAndKeepListening) {
    click();
    press(&recorder, KEY_X, Qt::Key_X);
    press(&recorder, KEY_DOWN, Qt::Key_Down);
    press(&recorder, KEY_ENTER, Qt::Key_Return);
    // The keypad flag and Caps Lock are no modifiers.
    press(&recorder, KEY_KP5, Qt::Key_5, Qt::KeypadModifier);
    press(&recorder, KEY_Y, Qt::Key_Y, Qt::NoModifier, xLock);
    // A key the host's table does not know cannot be stored.
    press(&recorder, KEY_PROG1, Qt::Key_Launch0, Qt::ControlModifier);
    EXPECT_EQ(beeps, 6);
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), prompt());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(listening, (std::vector<bool>{true}));
}

TEST_F(Recorder, AFunctionKeyAloneIsAccepted) {
    click();
    press(&recorder, KEY_F5, Qt::Key_F5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (Shortcut{96, 0}));
    EXPECT_EQ(recorder.shortcut, (Shortcut{96, 0}));
    EXPECT_EQ(recorder.text(), QStringLiteral("F5"));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(listening, (std::vector<bool>{true, false}));
}

// Pressing the modifiers on their way to the combination is neither refused nor taken; Caps Lock,
// lit or pressed, is not stored.
TEST_F(Recorder, ModifierPressesWaitAndLockKeysAreDropped) {
    click();
    press(&recorder, KEY_CAPSLOCK, Qt::Key_CapsLock);
    press(&recorder, KEY_LEFTMETA, Qt::Key_Super_L, Qt::MetaModifier, xLock);
    press(&recorder, KEY_LEFTCTRL, Qt::Key_Control, Qt::MetaModifier | Qt::ControlModifier, xLock | xMod4);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(recorder.isRecording());
    press(&recorder, KEY_Y, Qt::Key_Y, Qt::MetaModifier, xLock | xMod4);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (Shortcut{16, Shortcut::command}));
}

// The physical key counts, not what the layout prints on it; the modifiers come in any order and
// are kept as the four flags.
TEST_F(Recorder, StoresThePhysicalKeyAndTheFourModifiers) {
    click();
    press(&recorder, KEY_K, Qt::Key_K,
          Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (Shortcut{40, Shortcut::control | Shortcut::option | Shortcut::shift | Shortcut::command}));
    click();
    press(&recorder, KEY_Q, Qt::Key_A, Qt::ControlModifier);  // Q's key on an AZERTY layout
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], (Shortcut{12, Shortcut::control}));
}

TEST_F(Recorder, KeysReachItWhereverTheFocusIsAndOnlyWhileRecording) {
    QWidget other;
    other.show();
    press(&other, KEY_K, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(changes.empty());
    click();
    press(&other, KEY_K, Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (Shortcut{40, Shortcut::control}));
}

TEST_F(Recorder, HidingItEndsRecording) {
    click();
    recorder.hide();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(listening, (std::vector<bool>{true, false}));
}
