#include "settings/Shortcut.h"

#include "l10n/L10n.h"
#include "platform/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t shift = Shortcut::shift;
constexpr uint64_t control = Shortcut::control;
constexpr uint64_t option = Shortcut::option;
constexpr uint64_t command = Shortcut::command;

// Letter keys are named by the layout: these tests pin a US layout and keep any X server out of it.
class ShortcutTest : public ::testing::Test {
protected:
    ScopedEnv display{"DISPLAY", std::nullopt};
    ScopedEnv rules{"XKB_DEFAULT_RULES", "evdev"};
    ScopedEnv model{"XKB_DEFAULT_MODEL", "pc105"};
    ScopedEnv layout{"XKB_DEFAULT_LAYOUT", "us"};
    ScopedEnv variant{"XKB_DEFAULT_VARIANT", std::nullopt};
    ScopedEnv options{"XKB_DEFAULT_OPTIONS", std::nullopt};
};

}  // namespace

TEST_F(ShortcutTest, TheDefaultIsShiftCommandX) {
    const Shortcut shortcut = Shortcut::defaultShortcut();
    EXPECT_EQ(shortcut.keyCode, 7u);
    EXPECT_EQ(shortcut.modifiers, 0x120000u);
    EXPECT_EQ(shortcut.glyphDisplay(Lang::en), QStringLiteral("⇧⌘X"));
    EXPECT_EQ(shortcut.display(Lang::en), QStringLiteral("Shift+Super+X"));
}

TEST_F(ShortcutTest, DisplayShowsModifiersInTheFixedOrderThenTheKey) {
    struct Case {
        uint32_t keyCode;
        uint64_t modifiers;
        const char16_t* glyphs;
        const char16_t* host;
    };
    const Case cases[] = {
        {36, shift | command, u"⇧⌘↩", u"Shift+Super+Enter"},
        {122, 0, u"F1", u"F1"},
        {7, command | shift | option | control, u"⌃⌥⇧⌘X", u"Ctrl+Alt+Shift+Super+X"},
        {96, control | option | command, u"⌃⌥⌘F5", u"Ctrl+Alt+Super+F5"},
        {53, 0, u"⎋", u"Esc"},
        {48, option, u"⌥⇥", u"Alt+Tab"},
        {12, control, u"⌃Q", u"Ctrl+Q"},
        {50, shift, u"⇧`", u"Shift+`"},
        {105, command, u"⌘F13", u"Super+Print"},
        {123, control, u"⌃?", u"Ctrl+Left"},
        {117, shift, u"⇧?", u"Shift+Delete"},
        {52, command, u"⌘?", u"Super+?"},
        {0x10000, 0, u"?", u"?"},
        // AppKit's Caps Lock, keypad and Fn flags are not part of the combination.
        {7, command | 0x10000 | 0x200000 | 0x800000, u"⌘X", u"Super+X"},
    };
    for (const Case& c : cases) {
        const Shortcut shortcut{c.keyCode, c.modifiers};
        EXPECT_EQ(shortcut.glyphDisplay(Lang::en), QString::fromUtf16(c.glyphs)) << c.keyCode;
        EXPECT_EQ(shortcut.display(Lang::en), QString::fromUtf16(c.host)) << c.keyCode;
    }
}

TEST_F(ShortcutTest, TheSpaceBarIsNamedInTheInterfaceLanguage) {
    const Shortcut shortcut{49, command};
    EXPECT_EQ(shortcut.glyphDisplay(Lang::en), QStringLiteral("⌘Space"));
    EXPECT_EQ(shortcut.display(Lang::en), QStringLiteral("Super+Space"));
    EXPECT_EQ(shortcut.glyphDisplay(Lang::es), QStringLiteral("⌘Espacio"));
    EXPECT_EQ(shortcut.display(Lang::es), QStringLiteral("Super+Espacio"));
    EXPECT_EQ(shortcut.display(), shortcut.display(L10n::lang()));
}

TEST_F(ShortcutTest, NineteenKeysHaveFixedNames) {
    const std::pair<uint32_t, const char16_t*> cases[] = {
        {49, u"Espacio"}, {36, u"↩"},    {53, u"⎋"},    {48, u"⇥"},    {122, u"F1"},  {120, u"F2"}, {99, u"F3"},
        {118, u"F4"},     {96, u"F5"},   {97, u"F6"},   {98, u"F7"},   {100, u"F8"},  {101, u"F9"}, {109, u"F10"},
        {103, u"F11"},    {111, u"F12"}, {105, u"F13"}, {107, u"F14"}, {113, u"F15"},
    };
    for (const auto& [keyCode, name] : cases)
        EXPECT_EQ(Shortcut::keyName(keyCode, Lang::es), QString::fromUtf16(name)) << keyCode;
}

TEST_F(ShortcutTest, OtherKeysAreNamedByTheCurrentLayout) {
    EXPECT_EQ(Shortcut::keyName(7, Lang::en), QStringLiteral("X"));
    EXPECT_EQ(Shortcut::keyName(12, Lang::en), QStringLiteral("Q"));
    const ScopedEnv french("XKB_DEFAULT_LAYOUT", "fr");
    EXPECT_EQ(Shortcut::keyName(12, Lang::en), QStringLiteral("A"));
    EXPECT_EQ(Shortcut::keyName(0, Lang::en), QStringLiteral("Q"));
    EXPECT_EQ(Shortcut::keyName(122, Lang::en), QStringLiteral("F1"));
}

TEST_F(ShortcutTest, WithoutAnyLayoutKeysAreQuestionMarks) {
    const ScopedEnv broken("XKB_DEFAULT_LAYOUT", "no-such-layout");
    EXPECT_EQ(Shortcut::keyName(7, Lang::en), QStringLiteral("?"));
    EXPECT_EQ(Shortcut::keyName(122, Lang::en), QStringLiteral("F1"));
}

TEST(ShortcutCarbonTest, ModifiersMapToCarbonBits) {
    const std::pair<uint64_t, uint32_t> cases[] = {
        {0, 0},
        {command, 0x100},
        {shift, 0x200},
        {option, 0x800},
        {control, 0x1000},
        {shift | command, 0x300},
        {control | option | shift | command, 0x1B00},
        {0x10000 | 0x800000 | (uint64_t{1} << 40), 0},
    };
    for (const auto& [modifiers, carbon] : cases)
        EXPECT_EQ((Shortcut{7, modifiers}.carbonModifiers()), carbon) << std::hex << modifiers;
}

TEST(ShortcutJsonTest, TheDefaultEncodesWithoutWhitespace) {
    EXPECT_EQ(Shortcut::defaultShortcut().toJson(), QByteArray(R"({"keyCode":7,"modifiers":1179648})"));
}

TEST(ShortcutJsonTest, ShortcutsRoundTripThroughJson) {
    const Shortcut cases[] = {
        {},
        {0, 0},
        {49, command},
        {0xFFFF, control | option | shift | command},
        {UINT32_MAX, 0},
        {7, (uint64_t{1} << 63) - 1},
    };
    for (const Shortcut& shortcut : cases)
        EXPECT_EQ(Shortcut::fromJson(shortcut.toJson()), shortcut) << shortcut.toJson().constData();
}

TEST(ShortcutJsonTest, DamagedJsonDecodesToNothing) {
    const char* cases[] = {
        "",
        "not json",
        "[7,1179648]",
        "7",
        R"({"modifiers":1179648})",
        R"({"keyCode":7})",
        R"({"keyCode":"7","modifiers":1179648})",
        R"({"keyCode":true,"modifiers":1179648})",
        R"({"keyCode":null,"modifiers":1179648})",
        R"({"keyCode":7,"modifiers":"1179648"})",
        R"({"keyCode":7,"modifiers":[1179648]})",
        R"({"keyCode":4294967296,"modifiers":1179648})",
        R"({"keyCode":-1,"modifiers":1179648})",
        R"({"keyCode":7.5,"modifiers":1179648})",
        R"({"keyCode":7,"modifiers":-1})",
        R"({"keyCode":7,"modifiers":0.5})",
        R"({"keyCode":7,"modifiers":1e300})",
        R"({"keyCode":7,"modifiers":1179648)",
    };
    for (const char* json : cases) EXPECT_EQ(Shortcut::fromJson(json), std::nullopt) << json;
}

TEST(ShortcutJsonTest, AnyWellFormedEncodingDecodes) {
    const std::pair<const char*, Shortcut> cases[] = {
        {R"({"modifiers":1179648,"keyCode":7})", {7, 0x120000}},
        {"{ \"keyCode\" : 12 ,\n \"modifiers\" : 0 }", {12, 0}},
        {R"({"keyCode":4294967295,"modifiers":0})", {UINT32_MAX, 0}},
        {R"({"keyCode":7.0,"modifiers":1.0e5})", {7, 100000}},
        {R"({"keyCode":7,"modifiers":1179648,"extra":"ignored"})", {7, 0x120000}},
    };
    for (const auto& [json, shortcut] : cases) EXPECT_EQ(Shortcut::fromJson(json), shortcut) << json;
}
