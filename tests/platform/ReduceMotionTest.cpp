#include "platform/ReduceMotion.h"

#include "platform/ScopedEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeKdeGlobals(const QString& folder, const QByteArray& text) {
    QFile file(folder + QStringLiteral("/kdeglobals"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

TEST(ReduceMotionTest, GnomeSwitchesMotionOffWithAnimationsDisabled) {
    EXPECT_EQ(ReduceMotion::fromGsettingsOutput(QStringLiteral("false\n")), std::optional<bool>(true));
    EXPECT_EQ(ReduceMotion::fromGsettingsOutput(QStringLiteral("true\n")), std::optional<bool>(false));
    EXPECT_EQ(ReduceMotion::fromGsettingsOutput(QStringLiteral("No such schema")), std::nullopt);
}

TEST(ReduceMotionTest, KdeSwitchesMotionOffOnlyWithAFactorOfZero) {
    struct Case {
        QByteArray text;
        std::optional<bool> reduced;
    };
    const Case cases[] = {
        {"[KDE]\nAnimationDurationFactor=0\n", true},
        {"[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"[KDE]\nLookAndFeelPackage=org.kde.breeze\n", std::nullopt},
        {"[KDE]\nAnimationDurationFactor=slow\n", std::nullopt},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        writeKdeGlobals(folder.path(), c.text);
        EXPECT_EQ(ReduceMotion::fromKdeGlobals(folder.path()), c.reduced) << c.text.constData();
    }
    QTemporaryDir empty;
    EXPECT_EQ(ReduceMotion::fromKdeGlobals(empty.path()), std::nullopt);
}

TEST(ReduceMotionTest, AKdeSessionReadsItsOwnSetting) {
    QTemporaryDir folder;
    writeKdeGlobals(folder.path(), "[KDE]\nAnimationDurationFactor=0\n");
    ScopedEnv config("XDG_CONFIG_HOME", folder.path().toUtf8());
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray("KDE"));
    ScopedEnv backend("GLIMMERLY_BACKEND", std::nullopt);
    EXPECT_TRUE(ReduceMotion::enabled());
}

TEST(ReduceMotionTest, TheNullBackendNeverReducesMotion) {
    QTemporaryDir folder;
    writeKdeGlobals(folder.path(), "[KDE]\nAnimationDurationFactor=0\n");
    ScopedEnv config("XDG_CONFIG_HOME", folder.path().toUtf8());
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray("KDE"));
    ScopedEnv backend("GLIMMERLY_BACKEND", QByteArray("null"));
    EXPECT_FALSE(ReduceMotion::enabled());
}

// GNOME's answer read in the background. gsettings here is a stand-in script on PATH that prints
// the answer it was given, as the real tool would for the key (no GNOME session runs in the tests).
TEST(ReduceMotionTest, ABackgroundReadReplacesTheLatestAnswerOnceItIsIn) {
    QTemporaryDir folder;
    const QString tool = folder.path() + QStringLiteral("/gsettings");
    const auto answer = [&](const char* word) {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\necho ") + word + '\n');
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    ScopedEnv path("PATH", (folder.path() + QStringLiteral(":") + qEnvironmentVariable("PATH")).toUtf8());
    ScopedEnv config("XDG_CONFIG_HOME", folder.path().toUtf8());
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray("GNOME"));
    ScopedEnv backend("GLIMMERLY_BACKEND", std::nullopt);
    const auto waitFor = [](bool wanted) {
        QElapsedTimer clock;
        clock.start();
        while (ReduceMotion::current() != wanted && clock.elapsed() < 5000) QCoreApplication::processEvents();
        return ReduceMotion::current() == wanted;
    };

    answer("true");
    ReduceMotion::refresh();
    ASSERT_TRUE(waitFor(false)) << "animations on: motion not reduced";
    answer("false");
    // Until a new read is in, the latest answer stands.
    EXPECT_FALSE(ReduceMotion::current());
    ReduceMotion::refresh();
    EXPECT_TRUE(waitFor(true)) << "animations switched off: motion reduced";
}
