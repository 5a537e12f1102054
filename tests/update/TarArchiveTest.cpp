#include "Archives.h"

#include "update/TarArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Unpacked {
    std::optional<QString> problem;
    QString into;
};

class TarArchiveTest : public ::testing::Test {
protected:
    // Unpacks an archive made from body into a fresh folder "mnt" inside the temporary folder; what
    // lands beside "mnt" has escaped.
    Unpacked unpack(const QString& body, const QString& format = QStringLiteral("GNU_FORMAT")) {
        const QString archive = dir.filePath(QStringLiteral("c.tar"));
        QFile::remove(archive);
        const QString error = makeTar(archive, body, format);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        const QString into = dir.filePath(QStringLiteral("mnt"));
        QDir(into).removeRecursively();
        QDir().mkpath(into);
        return {TarArchive::unpack(archive, into), into};
    }
    QStringList outside() const {
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        names.removeAll(QStringLiteral("mnt"));
        names.removeAll(QStringLiteral("c.tar"));
        return names;
    }
    QTemporaryDir dir;
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST_F(TarArchiveTest, ABundleUnpacksWithItsFilesModesLinksAndLongNames) {
    const QString longName = QStringLiteral("Glimmerly/share/") + QString(120, u'n');
    for (const QString& format :
         {QStringLiteral("GNU_FORMAT"), QStringLiteral("PAX_FORMAT"), QStringLiteral("USTAR_FORMAT")}) {
        const bool longNames = format != u"USTAR_FORMAT";
        const Unpacked result =
            unpack(QStringLiteral(R"py(
d('Glimmerly'); d('Glimmerly/bin')
f('Glimmerly/bin/glimmerly', b'#!/bin/sh\necho 2.0\n', 0o4755)
f('./Glimmerly/lib/libx.so.1', b'x' * 70000)
l('Glimmerly/lib/libx.so', 'libx.so.1')
l('Glimmerly/lib/up', '../bin/glimmerly')
h('Glimmerly/lib/same', 'Glimmerly/lib/libx.so.1')
d('Glimmerly/ro', 0o555)
%1
)py")
                       .arg(longNames ? QStringLiteral("f('%1', b'long')").arg(longName) : QString()),
                   format);
        ASSERT_FALSE(result.problem) << format.toStdString() << ": " << result.problem->toStdString();
        const QDir mnt(result.into);
        EXPECT_EQ(contents(mnt.filePath(QStringLiteral("Glimmerly/bin/glimmerly"))),
                  QByteArray("#!/bin/sh\necho 2.0\n"));
        const QFileInfo program(mnt.filePath(QStringLiteral("Glimmerly/bin/glimmerly")));
        EXPECT_TRUE(program.isExecutable());
        EXPECT_EQ(program.permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
        EXPECT_EQ(contents(mnt.filePath(QStringLiteral("Glimmerly/lib/libx.so.1"))).size(), 70000);
        EXPECT_EQ(QFileInfo(mnt.filePath(QStringLiteral("Glimmerly/lib/libx.so"))).symLinkTarget(),
                  mnt.filePath(QStringLiteral("Glimmerly/lib/libx.so.1")));
        EXPECT_EQ(contents(mnt.filePath(QStringLiteral("Glimmerly/lib/up"))), QByteArray("#!/bin/sh\necho 2.0\n"));
        EXPECT_EQ(contents(mnt.filePath(QStringLiteral("Glimmerly/lib/same"))).size(), 70000);
        EXPECT_FALSE(QFileInfo(mnt.filePath(QStringLiteral("Glimmerly/ro"))).isWritable() && getuid() != 0);
        if (longNames) {
            EXPECT_EQ(contents(mnt.filePath(longName)), QByteArray("long"));
        }
        EXPECT_TRUE(outside().isEmpty());
        QFile::setPermissions(mnt.filePath(QStringLiteral("Glimmerly/ro")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(TarArchiveTest, TheSetUserBitOfAFileIsNotKept) {
    const Unpacked result = unpack(QStringLiteral("f('Glimmerly/bin/glimmerly', b'x', 0o6755)"));
    ASSERT_FALSE(result.problem);
    EXPECT_FALSE(QFileInfo(result.into + QStringLiteral("/Glimmerly/bin/glimmerly")).permissions()
                 & QFileDevice::Permission(0x8000));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(result.into + QStringLiteral("/Glimmerly/bin/glimmerly")).constData(), &info),
              0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// Modes as an archive gives them, under the user's mask: nothing comes out writable by others.
TEST_F(TarArchiveTest, ModesAreTakenWithTheUsersMaskAndNoWiderThanAnInstallation) {
    struct Case {
        unsigned mask;
        unsigned folder, program, data;  // expected for 0777, 0777 and 0666 in the archive
    };
    const Case cases[] = {{022, 0755, 0755, 0644}, {027, 0750, 0750, 0640}, {0, 0755, 0755, 0644}};
    for (const Case& c : cases) {
        const mode_t old = ::umask(c.mask);
        const Unpacked result = unpack(QStringLiteral(
            "d('Glimmerly', 0o777); f('Glimmerly/glimmerly', b'x', 0o777); f('Glimmerly/data', b'x', 0o666)"));
        ::umask(old);
        ASSERT_FALSE(result.problem) << result.problem->toStdString();
        const auto mode = [&](const char* name) {
            struct stat info {};
            ::lstat(QFile::encodeName(result.into + QStringLiteral("/Glimmerly") + QLatin1String(name)).constData(),
                    &info);
            return info.st_mode & 07777;
        };
        EXPECT_EQ(mode(""), c.folder) << std::oct << c.mask;
        EXPECT_EQ(mode("/glimmerly"), c.program) << std::oct << c.mask;
        EXPECT_EQ(mode("/data"), c.data) << std::oct << c.mask;
    }
    EXPECT_EQ(TarArchive::installedMode(0555, true, 022), 0555U) << "a read-only folder stays read-only";
    EXPECT_EQ(TarArchive::installedMode(06755, false, 022), 0755U) << "no set-user or set-group bit";
    EXPECT_EQ(TarArchive::installedMode(0700, false, 022), 0700U);
}

// Each archive tries to put something beside "mnt" (named "escaped") or to leave a door out of it.
TEST_F(TarArchiveTest, NoMemberLandsOutsideTheFolder) {
    const char* attacks[] = {
        "f('/tmp/escaped-glimmerly-test', b'x')",
        "f('../escaped', b'x')",
        "f('Glimmerly/../../escaped', b'x')",
        "f('Glimmerly/bin/..', b'x')",
        "l('Glimmerly/passwd', '/etc/passwd')",
        "l('Glimmerly/up', '../../escaped')",
        "l('up', '..')",
        "h('Glimmerly/passwd', '/etc/passwd')",
        "h('Glimmerly/up', '../escaped')",
        // Writing through a link that points inside would still write wherever the link leads next.
        "l('a', '.'); l('a/b', '..')",
        "d('Glimmerly'); l('Glimmerly/x', '.'); f('Glimmerly/x/y', b'x')",
        // A chain whose names stay inside while the links lead out.
        "d('d'); l('d/s', '..'); l('d/t', 's/..')",
        "node('Glimmerly/zero', tarfile.CHRTYPE)",
        "node('Glimmerly/disk', tarfile.BLKTYPE)",
        "node('Glimmerly/pipe', tarfile.FIFOTYPE)",
        "f('', b'x')",
    };
    for (const char* attack : attacks) {
        const Unpacked result = unpack(QString::fromLatin1(attack));
        EXPECT_TRUE(result.problem) << attack;
        EXPECT_TRUE(outside().isEmpty()) << attack << ": " << outside().join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped-glimmerly-test"))) << attack;
    }
}

TEST_F(TarArchiveTest, ADamagedOrCutArchiveIsRefused) {
    const QString archive = dir.filePath(QStringLiteral("c.tar"));
    ASSERT_TRUE(makeTar(archive, QStringLiteral("f('Glimmerly/bin/glimmerly', b'x' * 3000)")).isEmpty());
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const QString into = dir.filePath(QStringLiteral("mnt"));
    const auto unpackBytes = [&](const QByteArray& bytes) {
        QFile out(archive);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        QDir(into).removeRecursively();
        QDir().mkpath(into);
        return TarArchive::unpack(archive, into);
    };
    EXPECT_FALSE(unpackBytes(whole));
    EXPECT_TRUE(unpackBytes(whole.left(512 + 1000))) << "cut inside the file";
    EXPECT_TRUE(unpackBytes(whole.left(512 * 7))) << "no end blocks";
    QByteArray damaged = whole;
    damaged[10] = 'Z';
    EXPECT_TRUE(unpackBytes(damaged)) << "a header whose checksum does not match";
    EXPECT_TRUE(unpackBytes(QByteArray("not a tar archive at all"))) << "not an archive";
    EXPECT_TRUE(TarArchive::unpack(dir.filePath(QStringLiteral("missing.tar")), into));
}

// Headers alone, announcing members larger than any download: the size is refused before the
// reader rounds it up to whole blocks (which overflows near the limit of its type) or creates a file.
TEST_F(TarArchiveTest, SizesBeyondTheDownloadCapAreRefused) {
    const char* header = "i = tarfile.TarInfo('Glimmerly/huge'); i.size = %1; "
                         "t.fileobj.write(i.tobuf(tarfile.%2, 'utf-8', 'surrogateescape'))";
    struct Case {
        const char* size;
        const char* format;
    };
    const Case cases[] = {
        {"2**63 - 1", "GNU_FORMAT"},  // base 256
        {"2**63 - 1", "PAX_FORMAT"},  // a pax size record
        {"2**30 + 1", "USTAR_FORMAT"},
    };
    for (const Case& c : cases) {
        const Unpacked result = unpack(QString::fromLatin1(header).arg(QLatin1String(c.size), QLatin1String(c.format)));
        EXPECT_TRUE(result.problem) << c.size << " " << c.format;
        EXPECT_FALSE(QFileInfo::exists(result.into + QStringLiteral("/Glimmerly/huge"))) << c.format;
    }
}

TEST(TarMemberTest, MembersAreJudgedByNameKindAndLinkTarget) {
    using M = TarArchive::Member;
    struct Case {
        M member;
        bool allowed;
    };
    const Case cases[] = {
        {M{"Glimmerly/bin/glimmerly", '0', {}, 1, 0755}, true},
        {M{"./Glimmerly/", '5', {}, 0, 0755}, true},
        {M{"Glimmerly/lib/a", '2', "../bin/glimmerly", 0, 0777}, true},
        {M{"Glimmerly/lib/a", '2', "../../x", 0, 0777}, true},
        {M{"Glimmerly/lib/a", '2', "../../../x", 0, 0777}, false},
        {M{"Glimmerly/lib/a", '2', "", 0, 0777}, false},
        {M{"Glimmerly/a", '1', "Glimmerly/b", 0, 0644}, true},
        {M{"/Glimmerly", '5', {}, 0, 0755}, false},
        {M{"Glimmerly/../x", '0', {}, 0, 0644}, false},
        {M{"Glimmerly/dev", '3', {}, 0, 0644}, false},
        {M{"Glimmerly/x", 'S', {}, 0, 0644}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!TarArchive::problem(c.member), c.allowed) << c.member.name.toStdString() << " " << c.member.type;
}

}  // namespace
