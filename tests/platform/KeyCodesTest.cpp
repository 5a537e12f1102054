#include "platform/KeyCodes.h"

#include <gtest/gtest.h>
#include <set>
#include <xcb/xcb.h>

using namespace KeyCodes;

TEST(KeyCodesTest, EveryMappedKeyRoundTripsBothWays) {
    std::set<uint32_t> macCodes;
    std::set<uint32_t> xCodes;
    for (const KeyPair& pair : table()) {
        EXPECT_TRUE(macCodes.insert(pair.macKeyCode).second) << "mac " << pair.macKeyCode << " twice";
        EXPECT_TRUE(xCodes.insert(pair.xKeycode).second) << "X " << pair.xKeycode << " twice";
        EXPECT_GE(pair.xKeycode, 8u);
        EXPECT_LE(pair.xKeycode, 255u);
        EXPECT_EQ(xKeycodeFor(pair.macKeyCode), pair.xKeycode);
        EXPECT_EQ(macKeyCodeFor(pair.xKeycode), pair.macKeyCode);
    }
}

TEST(KeyCodesTest, KeysSitAtTheirPhysicalPositions) {
    // X keycodes of the evdev keymap, as xev reports them on a PC keyboard.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 38},    {7, 53},    {12, 24},   {6, 52},   {18, 10}, {29, 19},   {50, 49},  {10, 94},
        {36, 36},   {48, 23},   {49, 65},   {51, 22},  {53, 9},  {55, 133},  {122, 67}, {111, 96},
        {105, 107}, {123, 113}, {126, 111}, {76, 104}, {82, 90}, {117, 119},
    };
    for (const auto& [mac, x] : cases) EXPECT_EQ(xKeycodeFor(mac), x) << "mac key code " << mac;
}

TEST(KeyCodesTest, KeysWithoutCounterpartAreNothing) {
    for (uint32_t mac : {52u, 63u, 66u, 108u, 127u, 0xFFFFu, 0x10000u}) EXPECT_FALSE(xKeycodeFor(mac)) << mac;
    for (uint32_t x : {0u, 7u, 8u, 255u, 256u}) EXPECT_FALSE(macKeyCodeFor(x)) << x;
}

TEST(KeyCodesTest, EveryKeyWithAFixedNameIsMapped) {
    for (uint32_t mac : {49, 36, 53, 48, 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113})
        EXPECT_TRUE(xKeycodeFor(mac)) << mac;
}

TEST(KeyCodesTest, ModifiersFollowThePhysicalKeys) {
    struct Case {
        uint64_t mac;
        uint16_t x;
        Qt::KeyboardModifiers qt;
    };
    const Case cases[] = {
        {0, 0, Qt::NoModifier},
        {0x20000, XCB_MOD_MASK_SHIFT, Qt::ShiftModifier},
        {0x40000, XCB_MOD_MASK_CONTROL, Qt::ControlModifier},
        {0x80000, XCB_MOD_MASK_1, Qt::AltModifier},
        {0x100000, XCB_MOD_MASK_4, Qt::MetaModifier},
        {0x120000, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4, Qt::ShiftModifier | Qt::MetaModifier},
        {0x1E0000, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4,
         Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xModifiersFor(c.mac), c.x) << std::hex << c.mac;
        EXPECT_EQ(macModifiersForX(c.x), c.mac) << std::hex << c.mac;
        EXPECT_EQ(macModifiersFor(c.qt), c.mac) << std::hex << c.mac;
    }
}

TEST(KeyCodesTest, OtherModifierBitsAreIgnored) {
    // Caps Lock (0x10000), the Fn key (0x800000) and the keypad flag (0x200000) of AppKit.
    EXPECT_EQ(xModifiersFor(0x10000 | 0x800000 | 0x200000 | 0x100000), XCB_MOD_MASK_4);
    // Lock and NumLock (Mod2) are held by the user's lock keys, not by the shortcut.
    EXPECT_EQ(macModifiersForX(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_MOD_MASK_SHIFT), 0x20000u);
    EXPECT_EQ(macModifiersFor(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0u);
}
