#include "l10n/HostKeys.h"

#include <QStringList>
#include <array>

namespace {

struct Modifier {
    char16_t glyph;
    int rank;  // position in the host's order: Ctrl, Alt, Shift
};

// Command and control both read Ctrl: inside the editor ⌘C is the host's Ctrl+C.
constexpr std::array<Modifier, 4> kModifiers{{
    {u'⌘', 0},
    {u'⌃', 0},
    {u'⌥', 1},
    {u'⇧', 2},
}};
constexpr std::array<const char*, 3> kModifierWords{"Ctrl", "Alt", "Shift"};

struct KeyGlyph {
    char16_t glyph;
    const char* name;
};

// The arrows are left alone: the texts also use them as separators ("Ajustes → Privacidad").
constexpr std::array<KeyGlyph, 6> kKeys{{
    {u'↩', "Enter"},
    {u'⌤', "Enter"},
    {u'⎋', "Esc"},
    {u'⇥', "Tab"},
    {u'⌫', "Backspace"},
    {u'⌦', "Delete"},
}};

const Modifier* modifierFor(QChar c) {
    for (const Modifier& modifier : kModifiers)
        if (c.unicode() == modifier.glyph) return &modifier;
    return nullptr;
}

const KeyGlyph* keyFor(QChar c) {
    for (const KeyGlyph& key : kKeys)
        if (c.unicode() == key.glyph) return &key;
    return nullptr;
}

}  // namespace

QString hostKeys(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        std::array<bool, kModifierWords.size()> held{};
        bool inRun = false;
        for (; i < text.size(); ++i) {
            const Modifier* modifier = modifierFor(text[i]);
            if (!modifier) break;
            held[static_cast<std::size_t>(modifier->rank)] = true;
            inRun = true;
        }
        if (inRun) {
            QStringList words;
            for (std::size_t rank = 0; rank < held.size(); ++rank)
                if (held[rank]) words << QString::fromLatin1(kModifierWords[rank]);
            out += words.join(u'+');
            // A modifier run names a combination only when a key follows it.
            if (i < text.size() && !text[i].isSpace()) out += u'+';
            continue;
        }
        if (const KeyGlyph* key = keyFor(text[i]))
            out += QString::fromLatin1(key->name);
        else
            out += text[i];
        ++i;
    }
    return out;
}
