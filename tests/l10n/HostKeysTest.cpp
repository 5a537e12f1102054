#include "l10n/HostKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(HostKeysTest, MacGlyphHintsReadAsHostKeys) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"⌘C", "Ctrl+C"},
        {"  ⌘Z", "  Ctrl+Z"},
        {"Copiar  ⌘C · Intro", "Copiar  Ctrl+C · Intro"},
        {"Kopieren  ⌘C · Eingabe", "Kopieren  Ctrl+C · Eingabe"},
        {"⇧⌘Z", "Ctrl+Shift+Z"},
        {"⌃⌥⇧⌘F5", "Ctrl+Alt+Shift+F5"},
        {"⌥⇧K", "Alt+Shift+K"},
        {"⇧⌘↩", "Ctrl+Shift+Enter"},
        {"⎋", "Esc"},
        {"⌘ + clic", "Ctrl + clic"},
        {"⌘", "Ctrl"},
        {"Ajustes → Privacidad → Grabación", "Ajustes → Privacidad → Grabación"},
        {"Copiado ✓", "Copiado ✓"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(hostKeys(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

}  // namespace
