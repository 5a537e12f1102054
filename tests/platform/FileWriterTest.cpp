#include "platform/FileWriter.h"

#include "support/MountedDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

bool put(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}  // namespace

// Small data too: a buffered writer keeps it until its last flush, whose error is easily lost.
TEST(FileWriterTest, OnAFullDiskTheOldFileStaysAndNoNewFileAppears) {
    if (MountedDisk::ranApart()) return;
    const QTemporaryDir dir;
    const MountedDisk disk(dir.filePath("disk"), 64);
    ASSERT_TRUE(disk.error().isEmpty()) << disk.error().toStdString();
    ASSERT_TRUE(put(disk.file("keep.png"), "old\n"));
    ASSERT_TRUE(disk.fill());
    for (const qsizetype size : {100, 3000, 40000}) {
        for (const char* name : {"keep.png", "new.png"}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(size) + " bytes");
            const std::optional<QString> why = FileWriter::replace(disk.file(name), QByteArray(size, 'p'));
            ASSERT_TRUE(why.has_value());
            EXPECT_EQ(why->toStdString(), "No space left on device");
            EXPECT_EQ(contentOf(disk.file("keep.png")), "old\n");
            EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                      "filler keep.png");
        }
    }
}

TEST(FileWriterTest, AnAppendTheDiskTakesInPartIsTakenBack) {
    if (MountedDisk::ranApart()) return;
    const QTemporaryDir dir;
    const MountedDisk disk(dir.filePath("disk"), 64);
    ASSERT_TRUE(disk.error().isEmpty()) << disk.error().toStdString();
    const QString log = disk.file("trazos.jsonl");
    ASSERT_EQ(FileWriter::append(log, "first\n"), std::nullopt);
    ASSERT_TRUE(disk.fill());
    // The rest of the file's first page takes the line's start; the rest finds no room.
    const std::optional<QString> why = FileWriter::append(log, QByteArray(10000, 'x') + '\n');
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->toStdString(), "No space left on device");
    EXPECT_EQ(contentOf(log), "first\n");
}

// The program's own files are never followed through a link nor opened when they are pipes (which
// would wait for a writer or a reader), and a file too large to be one of them is not read.
TEST(FileWriterTest, OwnFilesRefuseLinksPipesAndOversizedFiles) {
    const QTemporaryDir dir;
    const QString victim = dir.filePath("victim");
    ASSERT_TRUE(put(victim, "someone else's\n"));
    ASSERT_TRUE(QFile::link(victim, dir.filePath("link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(put(dir.filePath("big"), QByteArray(5000, ' ')));

    for (const char* name : {"link", "pipe"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FileWriter::append(dir.filePath(name), "line\n").has_value());
        EXPECT_FALSE(FileWriter::readOwn(dir.filePath(name), 4096));
    }
    EXPECT_FALSE(FileWriter::readOwn(dir.filePath("big"), 4096));
    EXPECT_EQ(FileWriter::readOwn(dir.filePath("big"), 5000), QByteArray(5000, ' '));

    // Replacing one puts a regular file in its place.
    for (const char* name : {"link", "pipe"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(FileWriter::replace(dir.filePath(name), "mine\n", {.target = FileWriter::Target::own}), std::nullopt);
        EXPECT_FALSE(QFileInfo(dir.filePath(name)).isSymLink());
        EXPECT_EQ(FileWriter::readOwn(dir.filePath(name), 4096), "mine\n");
    }
    EXPECT_EQ(contentOf(victim), "someone else's\n");
}

// A file the user named is written as the shell's "> PATH" writes it: through a link, even to a
// file not made yet; a replaced file keeps its permissions.
TEST(FileWriterTest, AChosenPathIsFollowedAndKeepsItsPermissions) {
    const QTemporaryDir dir;
    ASSERT_TRUE(put(dir.filePath("private.png"), "old"));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("private.png"), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(dir.filePath("private.png"), dir.filePath("to-private.png")));
    ASSERT_TRUE(QFile::link(dir.filePath("later.png"), dir.filePath("to-later.png")));

    ASSERT_EQ(FileWriter::replace(dir.filePath("to-private.png"), "new"), std::nullopt);
    ASSERT_EQ(FileWriter::replace(dir.filePath("to-later.png"), "made"), std::nullopt);
    EXPECT_TRUE(QFileInfo(dir.filePath("to-private.png")).isSymLink());
    EXPECT_EQ(contentOf(dir.filePath("private.png")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("private.png")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(QFileInfo(dir.filePath("to-later.png")).isSymLink());
    EXPECT_EQ(contentOf(dir.filePath("later.png")), "made");
    EXPECT_EQ(FileWriter::replace(dir.path(), "x"), QString("Is a directory"));
}
