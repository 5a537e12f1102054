#include "toolbar/RecentColors.h"

#include "platform/ScopedEnv.h"
#include "settings/DefaultsKeys.h"
#include "settings/SettingsStore.h"
#include "ui/Theme.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecentColorsTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path().toUtf8()};

    void store(const QStringList& entries) { SettingsStore::open()->setValue(DefaultsKeys::recentColours, entries); }
    QStringList stored() { return SettingsStore::open()->value(DefaultsKeys::recentColours).toStringList(); }
};

QStringList hexes(const QList<QColor>& colours) {
    QStringList out;
    for (const QColor& c : colours) out << hex(c);
    return out;
}

}  // namespace

TEST_F(RecentColorsTest, NothingStoredIsAnEmptyList) { EXPECT_TRUE(RecentColors::colors().isEmpty()); }

TEST_F(RecentColorsTest, EntriesWithoutTheirHashAreReadAndMalformedOnesSkipped) {
    store({"#FF3B30", "33c759", "#12345", "#1234567", "##0A85FF#", "0x1234", "GG0000", "+12345", "#ffffff"});
    EXPECT_EQ(hexes(RecentColors::colors()), (QStringList{"#FF3B30", "#33C759", "#0A85FF", "#FFFFFF"}));
}

TEST_F(RecentColorsTest, AddingMovesAColourToTheFrontAndKeepsTen) {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(RecentColors::add(QColor(i, i, i)), std::nullopt);
    EXPECT_EQ(stored().size(), RecentColors::kLimit);
    EXPECT_EQ(stored().front(), QStringLiteral("#0B0B0B"));
    EXPECT_EQ(stored().back(), QStringLiteral("#020202"));

    EXPECT_EQ(RecentColors::add(QColor(5, 5, 5)), std::nullopt);
    const QStringList after = stored();
    EXPECT_EQ(after.size(), RecentColors::kLimit);
    EXPECT_EQ(after.front(), QStringLiteral("#050505"));
    EXPECT_EQ(after.count(QStringLiteral("#050505")), 1);
    EXPECT_EQ(after[1], QStringLiteral("#0B0B0B"));
}

TEST_F(RecentColorsTest, TheColoursAreOpaqueSrgbFromTheirDigits) {
    store({"#80FF01"});
    const QList<QColor> colours = RecentColors::colors();
    ASSERT_EQ(colours.size(), 1);
    EXPECT_EQ(colours[0], QColor(0x80, 0xFF, 0x01));
    EXPECT_EQ(colours[0].alpha(), 255);
}
