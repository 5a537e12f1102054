// The files of the real program meeting what an unlucky user or another user of the machine may
// put in their way: a full disk under `glimmerly --screenshot`, a device or a pipe as its target,
// a damaged or planted last-region file, and links planted in the state folder.
#include "XSession.h"
#include "XSessionEnvironment.h"
#include "support/ForeignUser.h"
#include "support/MountedDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QRect monitor(0, 0, 960, 540);

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    return o;
}()));

struct Outcome {
    int status = -1;  // -1 when it had not ended after the time allowed
    QByteArray out;
    QString err;
};

Outcome glimmerly(XSession& s, const QStringList& arguments, int timeoutMs = 20000) {
    QProcess command;
    QProcessEnvironment env = s.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    command.setProcessEnvironment(env);
    command.start(s.program(), arguments);
    if (!command.waitForFinished(timeoutMs)) {
        command.kill();
        command.waitForFinished();
        return {};
    }
    return {command.exitCode(), command.readAllStandardOutput(), QString::fromUtf8(command.readAllStandardError())};
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

bool put(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

mode_t typeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

QString stateFolder(XSession& s) { return s.environment().value("XDG_STATE_HOME") + "/Glimmerly"; }

struct FilesE2ETest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
        if (!s.agentRunning()) {
            ASSERT_TRUE(s.startAgent());
        }
    }
    XSession& s = session();
    QTemporaryDir dir;
};

// Even a picture small enough to sit whole in a writer's buffer: the error of the write is seen,
// the old file keeps its content and no part of a new one is left.
TEST_F(FilesE2ETest, AFullDiskKeepsTheOldFileAndSaysWhy) {
    if (MountedDisk::ranApart()) return;
    const MountedDisk disk(dir.filePath("disk"), 64);
    ASSERT_TRUE(disk.error().isEmpty()) << disk.error().toStdString();
    ASSERT_TRUE(put(disk.file("keep.png"), "old\n"));
    ASSERT_TRUE(disk.fill());
    for (const bool throughAgent : {true, false}) {
        if (!throughAgent) s.stopAgent();
        for (const char* name : {"keep.png", "new.png"}) {
            SCOPED_TRACE(std::string(name) + (throughAgent ? " through the agent" : " on its own"));
            const Outcome o = glimmerly(s, {"--screenshot", disk.file(name), "--display", "0"});
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err.toStdString(),
                      ("glimmerly: Can't write " + disk.file(name) + ": No space left on device\n").toStdString());
            EXPECT_EQ(contentOf(disk.file("keep.png")), "old\n");
            EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                      "filler keep.png");
        }
    }
}

// A device or a pipe named as the target is written into, as the shell's "> PATH" writes it, and
// stays what it was: never replaced by a regular file.
TEST_F(FilesE2ETest, ADeviceOrAPipeAtTheTargetIsWrittenIntoNotReplaced) {
    // Root makes its own nodes, so that a fault would replace those and not the system's; an
    // ordinary user writes to the system's own, which it could not replace.
    const bool root = geteuid() == 0;
    const QString full = root ? dir.filePath("full") : QStringLiteral("/dev/full");
    const QString null = root ? dir.filePath("null") : QStringLiteral("/dev/null");
    const QString pipe = dir.filePath("pipe");
    if (root) {
        ASSERT_EQ(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
        ASSERT_EQ(::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    Outcome o = glimmerly(s, {"--screenshot", full});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err.toStdString(), ("glimmerly: Can't write " + full + ": No space left on device\n").toStdString());
    o = glimmerly(s, {"--screenshot", null});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    for (const QString& device : {full, null}) EXPECT_EQ(typeOf(device), mode_t(S_IFCHR)) << device.toStdString();

    QProcess reader;
    reader.start("cat", {pipe});
    ASSERT_TRUE(reader.waitForStarted());
    o = glimmerly(s, {"--screenshot", pipe});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(QImage::fromData(reader.readAllStandardOutput(), "PNG").size(), monitor.size()) << "through the pipe";
    EXPECT_EQ(typeOf(pipe), mode_t(S_IFIFO));

    // Standard output is a pipe here too.
    o = glimmerly(s, {"--screenshot", "/dev/stdout"});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(QImage::fromData(o.out, "PNG").size(), monitor.size());
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden)
                  .join(' ')
                  .toStdString(),
              root ? "full null pipe" : "pipe")
        << "nothing was left beside them";
}

// A last-region file that the editor did not write, or a pipe in its place, reads as no region:
// at once, through the agent and without one, and the agent goes on answering.
TEST_F(FilesE2ETest, ALastRegionThatIsNoneOfTheDisplaysReadsAsNone) {
    const QString region = stateFolder(s) + "/ultima-region.json";
    ASSERT_TRUE(QDir().mkpath(stateFolder(s)));
    const auto record = [](const char* pixels) {
        return QByteArray(R"({"pantalla":"ninguna","geometria":[0,0,960,540],"pixeles":)") + pixels + "}";
    };
    const char* const pixels[] = {
        "[2147483647,0,100,100]", "[1000,700,2147483647,2147483647]", "[0,0,2147483647,2147483647]",
        "[900,500,100,100]",  // partly off the display
        "[-10,0,100,100]",
    };
    const std::string none = "glimmerly: There's no last region yet";
    for (const char* p : pixels) {
        SCOPED_TRACE(p);
        QFile::remove(region);
        ASSERT_TRUE(put(region, record(p)));
        const Outcome o = glimmerly(s, {"--screenshot", dir.filePath("last.png"), "--region", "last"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err.toStdString().substr(0, none.size()), none) << o.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("last.png")));
    }
    // The same record inside the display is one.
    ASSERT_TRUE(put(region, record("[900,500,60,40]")));
    ASSERT_EQ(glimmerly(s, {"--screenshot", dir.filePath("last.png"), "--region", "last"}).status, 0);
    EXPECT_EQ(QImage(dir.filePath("last.png")).size(), QSize(60, 40));

    QFile::remove(region);
    ASSERT_EQ(::mkfifo(QFile::encodeName(region).constData(), 0600), 0);
    for (const bool throughAgent : {true, false}) {
        SCOPED_TRACE(throughAgent ? "through the agent" : "on its own");
        if (!throughAgent) s.stopAgent();
        const Outcome o = glimmerly(s, {"--screenshot", dir.filePath("x.png"), "--region", "last"}, 10000);
        EXPECT_EQ(o.status, 1) << "-1: it hung on the pipe";
        EXPECT_EQ(o.err.toStdString().substr(0, none.size()), none) << o.err.toStdString();
        if (throughAgent) {
            EXPECT_EQ(glimmerly(s, {"--screenshot", dir.filePath("after.png")}, 10000).status, 0)
                << "the agent stopped answering";
        }
    }
    QFile::remove(region);
}

// The agent writes its state only into a folder of this user's own, and follows no link planted
// there: the log and the last region stay out of another user's files. The agent opens these files
// at each write, so they are changed under the running agent.
TEST_F(FilesE2ETest, TheStateFolderIsTheUsersOwnAndItsLinksAreNotFollowed) {
    const QString folder = stateFolder(s);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(glimmerly(s, {"--screenshot", dir.filePath("a.png")}).status, 0);
    ASSERT_TRUE(QFile::exists(s.logPath())) << "the agent logged nothing";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a new state folder is the user's alone";

    // Links that someone able to write into the folder put there, to another user's files.
    const QString profile = dir.filePath("profile"), other = dir.filePath("other.json");
    ASSERT_TRUE(put(profile, "# someone's profile\n"));
    ASSERT_TRUE(put(other, "{}"));
    const QString region = folder + "/ultima-region.json";
    for (const auto& [link, target] : {std::pair{s.logPath(), profile}, std::pair{region, other}}) {
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
    }
    // A copy from the editor writes the log and the last region.
    ASSERT_EQ(glimmerly(s, {"--capture"}).status, 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); }));
    ASSERT_TRUE(s.xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "150", "130", "mousemove", "200",
                           "160", "mouseup", "1"}));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }));
    EXPECT_TRUE(XSession::waitUntil([&] { return !QFileInfo(region).isSymLink(); })) << "no region in the link's place";
    EXPECT_EQ(contentOf(profile), "# someone's profile\n");
    EXPECT_EQ(contentOf(other), "{}");
    EXPECT_TRUE(QFileInfo(s.logPath()).isSymLink()) << "the log's link was replaced instead of refused";
    ASSERT_EQ(glimmerly(s, {"--screenshot", dir.filePath("last.png"), "--region", "last"}).status, 0);
    EXPECT_EQ(QImage(dir.filePath("last.png")).size(), QSize(100, 60));

    // A folder that another user owns is theirs: nothing is added to it nor read from it.
    QFile::remove(s.logPath());
    ASSERT_TRUE(put(s.logPath(), "theirs\n"));
    QString why;
    ASSERT_TRUE(ForeignUser::giveAway({folder}, &why)) << why.toStdString();
    const Outcome o = glimmerly(s, {"--screenshot", dir.filePath("x.png"), "--region", "last"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.startsWith("glimmerly: There's no last region yet")) << o.err.toStdString();
    // Read once this user has it back: an ordinary user cannot read into the other's folder.
    ASSERT_TRUE(ForeignUser::takeBack({folder}, &why)) << why.toStdString();
    EXPECT_EQ(contentOf(s.logPath()), "theirs\n") << "the agent logged into another user's folder";
}

}  // namespace
