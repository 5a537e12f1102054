#include "platform/KeyCodes.h"

#include <algorithm>
#include <array>
#include <linux/input-event-codes.h>
#include <xcb/xcb.h>

namespace KeyCodes {
namespace {

// X keycodes are evdev codes shifted by 8 (the X server reserves 0..7).
constexpr uint32_t x(uint32_t evdevCode) { return evdevCode + 8; }

// macOS virtual key codes (Carbon's kVK_* constants) against the key at the same position on a PC
// keyboard. On a PC keyboard macOS reports Print Screen, Scroll Lock and Pause as F13, F14 and F15,
// Insert as Help, Num Lock as the keypad's Clear and the Menu key as the contextual-menu key; the
// table follows it so that a shortcut on those keys means the same physical key on both hosts.
constexpr auto keys = std::to_array<KeyPair>({
    {0, x(KEY_A)},           {1, x(KEY_S)},           {2, x(KEY_D)},
    {3, x(KEY_F)},           {4, x(KEY_H)},           {5, x(KEY_G)},
    {6, x(KEY_Z)},           {7, x(KEY_X)},           {8, x(KEY_C)},
    {9, x(KEY_V)},           {10, x(KEY_102ND)},      {11, x(KEY_B)},
    {12, x(KEY_Q)},          {13, x(KEY_W)},          {14, x(KEY_E)},
    {15, x(KEY_R)},          {16, x(KEY_Y)},          {17, x(KEY_T)},
    {18, x(KEY_1)},          {19, x(KEY_2)},          {20, x(KEY_3)},
    {21, x(KEY_4)},          {22, x(KEY_6)},          {23, x(KEY_5)},
    {24, x(KEY_EQUAL)},      {25, x(KEY_9)},          {26, x(KEY_7)},
    {27, x(KEY_MINUS)},      {28, x(KEY_8)},          {29, x(KEY_0)},
    {30, x(KEY_RIGHTBRACE)}, {31, x(KEY_O)},          {32, x(KEY_U)},
    {33, x(KEY_LEFTBRACE)},  {34, x(KEY_I)},          {35, x(KEY_P)},
    {36, x(KEY_ENTER)},      {37, x(KEY_L)},          {38, x(KEY_J)},
    {39, x(KEY_APOSTROPHE)}, {40, x(KEY_K)},          {41, x(KEY_SEMICOLON)},
    {42, x(KEY_BACKSLASH)},  {43, x(KEY_COMMA)},      {44, x(KEY_SLASH)},
    {45, x(KEY_N)},          {46, x(KEY_M)},          {47, x(KEY_DOT)},
    {48, x(KEY_TAB)},        {49, x(KEY_SPACE)},      {50, x(KEY_GRAVE)},
    {51, x(KEY_BACKSPACE)},  {53, x(KEY_ESC)},        {54, x(KEY_RIGHTMETA)},
    {55, x(KEY_LEFTMETA)},   {56, x(KEY_LEFTSHIFT)},  {57, x(KEY_CAPSLOCK)},
    {58, x(KEY_LEFTALT)},    {59, x(KEY_LEFTCTRL)},   {60, x(KEY_RIGHTSHIFT)},
    {61, x(KEY_RIGHTALT)},   {62, x(KEY_RIGHTCTRL)},  {64, x(KEY_F17)},
    {65, x(KEY_KPDOT)},      {67, x(KEY_KPASTERISK)}, {69, x(KEY_KPPLUS)},
    {71, x(KEY_NUMLOCK)},    {72, x(KEY_VOLUMEUP)},   {73, x(KEY_VOLUMEDOWN)},
    {74, x(KEY_MUTE)},       {75, x(KEY_KPSLASH)},    {76, x(KEY_KPENTER)},
    {78, x(KEY_KPMINUS)},    {79, x(KEY_F18)},        {80, x(KEY_F19)},
    {81, x(KEY_KPEQUAL)},    {82, x(KEY_KP0)},        {83, x(KEY_KP1)},
    {84, x(KEY_KP2)},        {85, x(KEY_KP3)},        {86, x(KEY_KP4)},
    {87, x(KEY_KP5)},        {88, x(KEY_KP6)},        {89, x(KEY_KP7)},
    {90, x(KEY_F20)},        {91, x(KEY_KP8)},        {92, x(KEY_KP9)},
    {93, x(KEY_YEN)},        {94, x(KEY_RO)},         {95, x(KEY_KPJPCOMMA)},
    {96, x(KEY_F5)},         {97, x(KEY_F6)},         {98, x(KEY_F7)},
    {99, x(KEY_F3)},         {100, x(KEY_F8)},        {101, x(KEY_F9)},
    {102, x(KEY_HANJA)},     {103, x(KEY_F11)},       {104, x(KEY_HANGEUL)},
    {105, x(KEY_SYSRQ)},     {106, x(KEY_F16)},       {107, x(KEY_SCROLLLOCK)},
    {109, x(KEY_F10)},       {110, x(KEY_COMPOSE)},   {111, x(KEY_F12)},
    {113, x(KEY_PAUSE)},     {114, x(KEY_INSERT)},    {115, x(KEY_HOME)},
    {116, x(KEY_PAGEUP)},    {117, x(KEY_DELETE)},    {118, x(KEY_F4)},
    {119, x(KEY_END)},       {120, x(KEY_F2)},        {121, x(KEY_PAGEDOWN)},
    {122, x(KEY_F1)},        {123, x(KEY_LEFT)},      {124, x(KEY_RIGHT)},
    {125, x(KEY_DOWN)},      {126, x(KEY_UP)},
});

struct ModifierPair {
    uint64_t mac;
    uint16_t x;
    Qt::KeyboardModifier qt;
};

constexpr auto modifiers = std::to_array<ModifierPair>({
    {0x20000, XCB_MOD_MASK_SHIFT, Qt::ShiftModifier},
    {0x40000, XCB_MOD_MASK_CONTROL, Qt::ControlModifier},
    {0x80000, XCB_MOD_MASK_1, Qt::AltModifier},
    {0x100000, XCB_MOD_MASK_4, Qt::MetaModifier},
});

}  // namespace

std::span<const KeyPair> table() { return keys; }

std::optional<uint32_t> xKeycodeFor(uint32_t macKeyCode) {
    const auto* it = std::ranges::find(keys, macKeyCode, &KeyPair::macKeyCode);
    if (it == keys.end()) return std::nullopt;
    return it->xKeycode;
}

std::optional<uint32_t> macKeyCodeFor(uint32_t xKeycode) {
    const auto* it = std::ranges::find(keys, xKeycode, &KeyPair::xKeycode);
    if (it == keys.end()) return std::nullopt;
    return it->macKeyCode;
}

uint16_t xModifiersFor(uint64_t macModifiers) {
    uint16_t mask = 0;
    for (const auto& m : modifiers)
        if (macModifiers & m.mac) mask |= m.x;
    return mask;
}

uint64_t macModifiersForX(uint16_t xState) {
    uint64_t flags = 0;
    for (const auto& m : modifiers)
        if (xState & m.x) flags |= m.mac;
    return flags;
}

uint64_t macModifiersFor(Qt::KeyboardModifiers qtModifiers) {
    uint64_t flags = 0;
    for (const auto& m : modifiers)
        if (qtModifiers.testFlag(m.qt)) flags |= m.mac;
    return flags;
}

}  // namespace KeyCodes
