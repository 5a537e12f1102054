#include "log/Log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    }
    QByteArray contents() const {
        QFile f(Log::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

}  // namespace

TEST(LogFormatTest, LineIsUtcTimestampSpaceMessageNewline) {
    const QDateTime local(QDate(2025, 3, 1), QTime(10, 15, 2), QTimeZone(3600));
    EXPECT_EQ(Log::formatLine(local, QStringLiteral("atajo pulsado")),
              QByteArray("2025-03-01 09:15:02 +0000 atajo pulsado\n"));
}

TEST_F(LogTest, PathFollowsXdgStateHomeAndFallsBackToHome) {
    EXPECT_EQ(Log::filePath(), dir.path() + "/Glimmerly/Glimmerly.log");
    qputenv("XDG_STATE_HOME", "relative/ignored");
    EXPECT_TRUE(Log::filePath().endsWith("/.local/state/Glimmerly/Glimmerly.log"));
    EXPECT_TRUE(Log::filePath().startsWith(QDir::homePath()));
}

TEST_F(LogTest, FirstCallCreatesFolderAndFileWithOneLineLaterCallsAppend) {
    Log::write(QStringLiteral("registro de atajo Shift+Super+X -> OK"));
    const QByteArray first = contents();
    static const QRegularExpression line(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000 registro de atajo Shift\+Super\+X -> OK\n$)");
    EXPECT_TRUE(line.match(QString::fromUtf8(first)).hasMatch()) << first.constData();

    Log::write(QStringLiteral("figura: círculo ✓"));
    const QByteArray both = contents();
    EXPECT_TRUE(both.startsWith(first));
    EXPECT_TRUE(both.endsWith(QStringLiteral(" figura: círculo ✓\n").toUtf8()));
    EXPECT_EQ(both.count('\n'), 2);
}

TEST_F(LogTest, LinesFromManyThreadsAreEachWrittenWhole) {
    constexpr int threads = 8, perThread = 200;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                Log::write(QStringLiteral("hilo %1 linea %2 ").arg(t).arg(i) + QString(100, QChar('x')));
        });
    for (auto& th : pool) th.join();
    const QList<QByteArray> lines = contents().split('\n');
    ASSERT_EQ(lines.size(), threads * perThread + 1);  // the last split piece is empty
    static const QRegularExpression whole(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000 hilo \d linea \d+ x{100}$)");
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_TRUE(whole.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].constData();
}

TEST_F(LogTest, UnwritableFolderIsSwallowed) {
    // Root writes through permission bits, but no one may create anything in procfs.
    qputenv("XDG_STATE_HOME", "/proc/self");
    Log::write(QStringLiteral("perdida"));  // must return normally
    EXPECT_FALSE(QFile::exists(Log::filePath()));
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    if (geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.path().toUtf8().constData(), 0500), 0);
        Log::write(QStringLiteral("perdida"));
        ::chmod(dir.path().toUtf8().constData(), 0700);
        EXPECT_FALSE(QFile::exists(Log::filePath()));
    }
}

TEST_F(LogTest, FolderBlockedByAFileIsSwallowed) {
    QFile blocker(dir.path() + "/Glimmerly");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Log::write(QStringLiteral("perdida"));  // must return normally
    EXPECT_FALSE(QFile::exists(Log::filePath()));
}
