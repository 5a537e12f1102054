#include "editor/Saving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

const QDateTime when(QDate(2027, 1, 2), QTime(3, 4, 5));

QImage picture() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(20, 140, 220));
    return image;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

TEST(SavingTest, ThePatternNamesTheFile) {
    const struct {
        const char* pattern;
        int attempt;
        const char* name;
    } cases[] = {
        {"Captura %Y-%m-%d %H.%M.%S.png", 1, "Captura 2027-01-02 03.04.05.png"},
        {"Captura %Y-%m-%d %H.%M.%S.png", 2, "Captura 2027-01-02 03.04.05 (2).png"},
        {"shot-%n.png", 1, "shot-1.png"},
        {"shot-%n.png", 12, "shot-12.png"},
        {"%n-%Y%m%d", 3, "3-20270102.png"},   // no extension: PNG
        {"notes.v2", 1, "notes.v2.png"},      // an extension of no format: PNG
        {"notes.v2", 2, "notes.v2 (2).png"},  // the counter before the extension it got
        {"foto.JPG", 2, "foto (2).JPG"},      // a format's extension in any case stays
        {"a.webp", 1, "a.webp"},
        {"100%% %q %", 1, "100% %q %.png"},  // %% a percent sign; others as written
        {"..", 1, "...png"},                 // never the folder above: a file inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Saving::fileName(QString::fromUtf8(c.pattern), when, c.attempt).toStdString(), c.name);
    }
}

TEST(SavingTest, EachSaveTakesTheNextFreeNameAndReplacesNothing) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("made/for it");    // missing: it is made
    ASSERT_TRUE(QDir().mkpath(folder + "/shot (2).png"));  // a folder in the way of the second name
    const auto first = Saving::writeNew(picture(), folder, "shot.png", when);
    ASSERT_EQ(first.failure.toStdString(), "");
    EXPECT_EQ(first.path, folder + "/shot.png");
    // A dangling link takes a name too: it is neither followed nor replaced.
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.png"), folder + "/shot (3).png"));
    const auto next = Saving::writeNew(picture(), folder, "shot.png", when);
    ASSERT_EQ(next.failure.toStdString(), "");
    EXPECT_EQ(next.path, folder + "/shot (4).png");
    EXPECT_FALSE(QFile::exists(dir.filePath("elsewhere.png")));
    EXPECT_EQ(QImage(first.path).size(), QSize(40, 30));
    EXPECT_EQ(QImage(next.path).size(), QSize(40, 30));

    const auto jpeg = Saving::writeNew(picture(), folder, "shot-%n.jpg", when);
    ASSERT_EQ(jpeg.failure.toStdString(), "");
    EXPECT_EQ(QImageReader(jpeg.path).format(), "jpeg") << "the format follows the extension";
}

// Saves at the same moment into the same folder under the same pattern: each gets a name of its
// own and a whole file.
TEST(SavingTest, SavesAtOnceNeverShareAName) {
    QTemporaryDir dir;
    constexpr int saves = 8;
    std::vector<Saving::Outcome> outcomes(saves);
    std::vector<std::thread> threads;
    for (int i = 0; i < saves; ++i)
        threads.emplace_back([&, i] { outcomes[i] = Saving::writeNew(picture(), dir.path(), "same.png", when); });
    for (std::thread& t : threads) t.join();
    QStringList paths;
    for (const Saving::Outcome& o : outcomes) {
        EXPECT_EQ(o.failure.toStdString(), "");
        paths.append(o.path);
        EXPECT_EQ(QImage(o.path).size(), QSize(40, 30)) << o.path.toStdString();
    }
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), saves);
    EXPECT_EQ(filesIn(dir.path()).size(), saves);
}

TEST(SavingTest, AFolderThatCannotBeMadeOrWrittenSaysWhyAndLeavesNothing) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto underFile = Saving::writeNew(picture(), dir.filePath("file/sub"), "a.png", when);
    EXPECT_EQ(underFile.path, dir.filePath("file/sub"));
    EXPECT_FALSE(underFile.failure.isEmpty());
    // A folder no one may create files in, root included.
    const auto proc = Saving::writeNew(picture(), "/proc", "a.png", when);
    EXPECT_FALSE(proc.failure.isEmpty());
    EXPECT_EQ(filesIn(dir.path()), QStringList{"file"});
}
