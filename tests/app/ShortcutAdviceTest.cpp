#include "app/ShortcutAdvice.h"

#include "platform/ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ShortcutAdvice::Desktop;

TEST(ShortcutAdviceTest, TheDesktopIsTheFirstOfTheListThatIsKnown) {
    const struct {
        const char* current;
        Desktop desktop;
    } cases[] = {
        {"GNOME", Desktop::gnome},     {"ubuntu:GNOME", Desktop::gnome}, {"KDE", Desktop::kde}, {"sway", Desktop::sway},
        {"X-Foo:sway", Desktop::sway}, {"Hyprland", Desktop::other},     {"", Desktop::other},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortcutAdvice::desktopOf(c.current), c.desktop) << c.current;
}

// A build tree's program is named by its full path, quoted where a shell would split it.
TEST(ShortcutAdviceTest, TheCommandIsOneWordForTheShell) {
    EXPECT_EQ(ShortcutAdvice::captureCommand("/opt/build/bin/glimmerly"), "/opt/build/bin/glimmerly --capture");
    EXPECT_EQ(ShortcutAdvice::captureCommand("/home/ana/My Apps/it's/glimmerly"),
              "'/home/ana/My Apps/it'\\''s/glimmerly' --capture");
}

TEST(ShortcutAdviceTest, SwayIsToldTheLineForItsConfigurationWithTheCommand) {
    const QString text = ShortcutAdvice::howTo(Desktop::sway, "glimmerly --capture");
    EXPECT_TRUE(text.contains("bindsym $mod+Shift+x exec glimmerly --capture")) << text.toStdString();
}

TEST(ShortcutAdviceTest, ShownOncePerStateFolder) {
    QTemporaryDir state;
    ScopedEnv home("XDG_STATE_HOME", state.path().toUtf8());
    EXPECT_FALSE(ShortcutAdvice::shownBefore());
    ShortcutAdvice::markShown();
    EXPECT_TRUE(ShortcutAdvice::shownBefore());
    EXPECT_TRUE(QFile::exists(state.path() + "/Glimmerly/aviso-atajo-escritorio"));
}

}  // namespace
