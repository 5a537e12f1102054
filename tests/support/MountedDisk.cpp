#include "MountedDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

bool MountedDisk::ranApart() {
    if (::geteuid() == 0) return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcess again;
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                 QFile::symLinkTarget("/proc/self/exe"), QStringLiteral("--gtest_filter=") + name});
    const bool ended = again.waitForFinished(120000);
    if (!ended) again.kill();
    again.waitForFinished(5000);
    EXPECT_TRUE(ended && again.exitStatus() == QProcess::NormalExit && again.exitCode() == 0)
        << "the case, run again in a user namespace (an ordinary user cannot mount a disk; as root it runs "
           "here), failed:\n"
        << again.readAll().toStdString() << again.errorString().toStdString();
    return true;
}

MountedDisk::MountedDisk(const QString& where, int kilobytes) : folder(where) {
    if (::geteuid() != 0) {
        failure = QStringLiteral("mounting a small tmpfs needs root: begin the case with MountedDisk::ranApart()");
        return;
    }
    if (!QDir().mkpath(folder)) {
        failure = QStringLiteral("cannot make ") + folder;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        failure = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted = true;
}

MountedDisk::~MountedDisk() {
    if (mounted) ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

bool MountedDisk::fill(qint64 room) const {
    const QByteArray name = QFile::encodeName(file(QStringLiteral("filler")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const QByteArray block(4096, 'x');
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n <= 0) break;
        size += n;
    }
    const bool full = errno == ENOSPC;
    const bool freed = room == 0 || ::ftruncate(fd, std::max<qint64>(0, size - room)) == 0;
    ::close(fd);
    return full && freed;
}
