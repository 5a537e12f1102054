#include "platform/ReduceMotion.h"

#include "platform/ScopedEnv.h"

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
