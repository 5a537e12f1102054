#include "settings/Shortcut.h"

#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <array>
#include <span>

namespace {

struct Modifier {
    uint64_t flag;
    uint32_t carbon;
    const char16_t* glyph;
    const char* word;  // on a PC keyboard
};

// In the fixed display order ⌃⌥⇧⌘, whatever order the keys were pressed in.
constexpr auto modifierTable = std::to_array<Modifier>({
    {Shortcut::control, 0x1000, u"⌃", "Ctrl"},
    {Shortcut::option, 0x800, u"⌥", "Alt"},
    {Shortcut::shift, 0x200, u"⇧", "Shift"},
    {Shortcut::command, 0x100, u"⌘", "Super"},
});

struct FixedName {
    uint32_t keyCode;
    const char16_t* name;
};

// Keys whose name does not depend on the layout; the space bar's name is translated instead.
constexpr uint32_t spaceKey = 49;
constexpr auto fixedNames = std::to_array<FixedName>({
    {36, u"↩"},
    {53, u"⎋"},
    {48, u"⇥"},
    {122, u"F1"},
    {120, u"F2"},
    {99, u"F3"},
    {118, u"F4"},
    {96, u"F5"},
    {97, u"F6"},
    {98, u"F7"},
    {100, u"F8"},
    {101, u"F9"},
    {109, u"F10"},
    {103, u"F11"},
    {111, u"F12"},
    {105, u"F13"},
    {107, u"F14"},
    {113, u"F15"},
});

// What a PC keyboard prints on the keys that type no character, in the words the editor's key hints
// use (l10n/HostKeys.cpp). F13 to F15 are the key codes a PC keyboard's Print Screen, Scroll Lock and
// Pause carry (see platform/KeyCodes.cpp).
constexpr auto hostNames = std::to_array<FixedName>({
    {36, u"Enter"}, {53, u"Esc"},       {48, u"Tab"},      {51, u"Backspace"},  {117, u"Delete"},      {114, u"Insert"},
    {115, u"Home"}, {119, u"End"},      {116, u"Page Up"}, {121, u"Page Down"}, {123, u"Left"},        {124, u"Right"},
    {125, u"Down"}, {126, u"Up"},       {76, u"KP Enter"}, {105, u"Print"},     {107, u"Scroll Lock"}, {113, u"Pause"},
    {110, u"Menu"}, {57, u"Caps Lock"}, {71, u"Num Lock"},
});

std::optional<QString> lookUp(std::span<const FixedName> table, uint32_t keyCode) {
    const auto it = std::ranges::find(table, keyCode, &FixedName::keyCode);
    if (it == table.end()) return std::nullopt;
    return QString::fromUtf16(it->name);
}

QString hostKeyName(uint32_t keyCode, Lang lang) {
    if (auto name = lookUp(hostNames, keyCode)) return *name;
    return Shortcut::keyName(keyCode, lang);
}

// An unsigned JSON integer below limit. Qt keeps integers up to 2^63 exact; fractions, negative
// numbers and anything that is not a number are refused.
std::optional<uint64_t> unsignedMember(const QJsonObject& object, const QString& name, uint64_t limit) {
    const QJsonValue value = object.value(name);
    if (!value.isDouble()) return std::nullopt;
    const qint64 number = value.toInteger(-1);
    if (number < 0 || static_cast<uint64_t>(number) >= limit) return std::nullopt;
    return static_cast<uint64_t>(number);
}

}  // namespace

QString Shortcut::keyName(uint32_t keyCode, Lang lang) {
    if (keyCode == spaceKey) return L10n::translate(lang, QStringLiteral("Espacio"));
    if (auto name = lookUp(fixedNames, keyCode)) return *name;
    const auto xKeycode = KeyCodes::xKeycodeFor(keyCode);
    const auto name = xKeycode ? KeyNames::inCurrentLayout(*xKeycode) : std::nullopt;
    return name.value_or(QStringLiteral("?"));
}

QString Shortcut::keyName(uint32_t keyCode) { return keyName(keyCode, L10n::lang()); }

QString Shortcut::glyphDisplay(Lang lang) const {
    QString text;
    for (const auto& m : modifierTable)
        if (modifiers & m.flag) text += QString::fromUtf16(m.glyph);
    return text + keyName(keyCode, lang);
}

QString Shortcut::display(Lang lang) const {
    QStringList parts;
    for (const auto& m : modifierTable)
        if (modifiers & m.flag) parts << QString::fromLatin1(m.word);
    parts << hostKeyName(keyCode, lang);
    return parts.join(u'+');
}

QString Shortcut::display() const { return display(L10n::lang()); }
QString Shortcut::glyphDisplay() const { return glyphDisplay(L10n::lang()); }

bool Shortcut::usable() const {
    if (!KeyCodes::xKeycodeFor(keyCode)) return false;
    return (modifiers & meaningful) != 0 || (keyCode >= firstBareKey && keyCode <= lastBareKey);
}

uint32_t Shortcut::carbonModifiers() const {
    uint32_t mask = 0;
    for (const auto& m : modifierTable)
        if (modifiers & m.flag) mask |= m.carbon;
    return mask;
}

// Written by hand so that both numbers stay exact over their whole unsigned range.
QByteArray Shortcut::toJson() const {
    return "{\"keyCode\":" + QByteArray::number(keyCode) + ",\"modifiers\":" + QByteArray::number(modifiers) + "}";
}

std::optional<Shortcut> Shortcut::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const auto code = unsignedMember(object, QStringLiteral("keyCode"), uint64_t{1} << 32);
    const auto flags = unsignedMember(object, QStringLiteral("modifiers"), UINT64_MAX);
    if (!code || !flags) return std::nullopt;
    return Shortcut{static_cast<uint32_t>(*code), *flags};
}
