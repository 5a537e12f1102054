#include "update/Version.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionTest, VersionsCompareAsNumbersPieceByPiece) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},    {"1.9", "1.10", false},    {"1.2", "1.2.0", false},   {"1.2.0", "1.2", false},
        {"1.2.1", "1.2", true},   {"2", "1.99.99", true},    {"1..2", "1.1", true},     {"1..2", "1.2", false},
        {"2.0-beta", "2", false}, {"2.0-beta", "1.9", true}, {"0.1.0", "0", true},      {"x", "0", false},
        {"+1", "0", true},        {"-1", "0", false},        {"1.2.3", "1.2.3", false}, {"", "0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Updater::isNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(VersionTest, TheInstalledVersionIsTheProjectVersion) {
    EXPECT_EQ(Updater::current(), QStringLiteral(GLIMMERLY_VERSION));
    EXPECT_TRUE(Updater::isNewer(Updater::current(), QStringLiteral("0")));
}

}  // namespace
