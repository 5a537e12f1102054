#include "platform/XkbKeyNames.h"

#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"
#include "platform/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

// A keymap compiled from the system's xkb data, as a session without an X server gets it.
struct NamedLayout {
    ScopedEnv rules{"XKB_DEFAULT_RULES", "evdev"};
    ScopedEnv model{"XKB_DEFAULT_MODEL", "pc105"};
    ScopedEnv layout;
    ScopedEnv variant{"XKB_DEFAULT_VARIANT", std::nullopt};
    ScopedEnv options{"XKB_DEFAULT_OPTIONS", std::nullopt};
    explicit NamedLayout(const char* layouts) : layout("XKB_DEFAULT_LAYOUT", layouts) {}
};

std::optional<QString> nameIn(const char* layouts, uint32_t macKeyCode, xkb_layout_index_t active = 0) {
    const NamedLayout env(layouts);
    const auto layout = XkbKeyNames::fromEnvironment();
    if (!layout) return QStringLiteral("no keymap");
    return XkbKeyNames::name(layout->keymap.get(), active, KeyCodes::xKeycodeFor(macKeyCode).value());
}

}  // namespace

TEST(XkbKeyNamesTest, KeysAreNamedUpperCasedInTheLayout) {
    struct Case {
        const char* layout;
        uint32_t macKeyCode;
        const char16_t* name;
    };
    const Case cases[] = {
        {"us", 7, u"X"},  {"us", 0, u"A"},  {"us", 12, u"Q"},  {"us", 18, u"1"}, {"us", 50, u"`"},
        {"us", 24, u"="}, {"us", 67, u"*"}, {"us", 83, u"1"},  {"us", 92, u"9"}, {"us", 65, u"."},
        {"fr", 12, u"A"}, {"fr", 0, u"Q"},  {"fr", 6, u"W"},   {"fr", 18, u"&"}, {"fr", 41, u"M"},
        {"de", 16, u"Z"}, {"de", 33, u"Ü"}, {"de", 27, u"SS"}, {"es", 41, u"Ñ"}, {"ru", 7, u"Ч"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameIn(c.layout, c.macKeyCode), QString::fromUtf16(c.name)) << c.layout << " " << c.macKeyCode;
}

TEST(XkbKeyNamesTest, DeadKeysAreNamedByTheirAccent) {
    EXPECT_EQ(nameIn("fr", 33), QStringLiteral("^"));
    EXPECT_EQ(nameIn("de", 24), QStringLiteral("´"));
    EXPECT_EQ(nameIn("de", 50), QStringLiteral("^"));
}

TEST(XkbKeyNamesTest, KeysWithoutAPrintableCharacterHaveNoName) {
    for (uint32_t mac : {36u, 48u, 51u, 53u, 55u, 56u, 117u, 123u, 122u, 76u})
        EXPECT_EQ(nameIn("us", mac), std::nullopt) << mac;
}

TEST(XkbKeyNamesTest, TheActiveLayoutOfSeveralIsUsed) {
    EXPECT_EQ(nameIn("us,fr", 12, 0), QStringLiteral("Q"));
    EXPECT_EQ(nameIn("us,fr", 12, 1), QStringLiteral("A"));
}

TEST(XkbKeyNamesTest, NoKeymapOrAnIllegalKeycodeHasNoName) {
    EXPECT_EQ(XkbKeyNames::name(nullptr, 0, 53), std::nullopt);
    const NamedLayout env("us");
    const auto layout = XkbKeyNames::fromEnvironment();
    ASSERT_TRUE(layout);
    EXPECT_EQ(XkbKeyNames::name(layout->keymap.get(), 0, 0), std::nullopt);
    EXPECT_EQ(XkbKeyNames::name(layout->keymap.get(), 0, 300), std::nullopt);
}

TEST(XkbKeyNamesTest, AnUnknownLayoutGivesNoKeymap) {
    const NamedLayout env("no-such-layout");
    EXPECT_FALSE(XkbKeyNames::fromEnvironment());
}

TEST(XkbKeyNamesTest, WithoutAnXServerTheEnvironmentNamesTheLayout) {
    const ScopedEnv display("DISPLAY", std::nullopt);
    const NamedLayout env("fr");
    EXPECT_EQ(KeyNames::inCurrentLayout(KeyCodes::xKeycodeFor(12).value()), QStringLiteral("A"));
}
