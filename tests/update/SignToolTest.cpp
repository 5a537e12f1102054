// The publisher's tool, run as the publisher runs it.
#include "update/Signature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int status = -1;
    QByteArray output;
};

ToolRun sign(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(GLIMMERLY_SIGN_TOOL), arguments);
    tool.waitForFinished(20000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput()};
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SignToolTest, KeygenSignAndVerifyWorkTogetherAndWithTheProgramsCheck) {
    QTemporaryDir dir;
    const QString keys = dir.filePath(QStringLiteral("keys"));
    const QString manifest = dir.filePath(QStringLiteral("actualizacion.json"));
    write(manifest, R"({"version":"9.0","novedades":{},"linux":{"url":"https://x.example/a.tar","sha256":"00"}})"
                    "\n");

    ASSERT_EQ(sign({QStringLiteral("keygen"), keys}).status, 0);
    const QString privateKey = keys + QStringLiteral("/private.pem");
    const QString publicKey = keys + QStringLiteral("/public.pem");
    EXPECT_EQ(QFile(privateKey).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
        << "the private key is for its owner only";
    EXPECT_TRUE(Signature::keyUsable(read(publicKey)));

    ASSERT_EQ(sign({QStringLiteral("sign"), privateKey, manifest}).status, 0);
    const QString signatureFile = dir.filePath(QStringLiteral("actualizacion.sig"));
    const QByteArray signature = read(signatureFile);
    EXPECT_TRUE(signature.endsWith('\n'));
    EXPECT_EQ(QByteArray::fromBase64(signature.trimmed()).size(), Signature::rawSize);
    EXPECT_TRUE(Signature::check(read(publicKey), read(manifest), signature).believed);

    const ToolRun good = sign({QStringLiteral("verify"), publicKey, manifest, signatureFile});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.output, QByteArray("ok\n"));

    write(manifest, read(manifest).replace("9.0", "9.1"));
    const ToolRun bad = sign({QStringLiteral("verify"), publicKey, manifest, signatureFile});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.output.startsWith("bad: ")) << bad.output.toStdString();

    EXPECT_EQ(sign({QStringLiteral("verify"), privateKey, manifest, signatureFile}).status, 2)
        << "a private key is no public key";
    EXPECT_EQ(sign({QStringLiteral("verify"), publicKey, dir.filePath(QStringLiteral("none")), manifest}).status, 2);
    EXPECT_EQ(sign({QStringLiteral("sign"), publicKey, manifest}).status, 2);
    EXPECT_EQ(sign({QStringLiteral("frobnicate")}).status, 2);
}

// The publisher's signing key cannot be made again: a second keygen into the same folder, or into
// one holding either half, keeps what is there.
TEST(SignToolTest, KeygenKeepsAnExistingKeyUnlessForced) {
    QTemporaryDir dir;
    const QString keys = dir.filePath(QStringLiteral("keys"));
    ASSERT_EQ(sign({QStringLiteral("keygen"), keys}).status, 0);
    const QByteArray privateKey = read(keys + QStringLiteral("/private.pem"));
    const QByteArray publicKey = read(keys + QStringLiteral("/public.pem"));

    QProcess again;
    again.start(QStringLiteral(GLIMMERLY_SIGN_TOOL), {QStringLiteral("keygen"), keys});
    ASSERT_TRUE(again.waitForFinished(20000));
    EXPECT_EQ(again.exitCode(), 1);
    EXPECT_TRUE(again.readAllStandardError().contains("private.pem already exists"));
    EXPECT_EQ(read(keys + QStringLiteral("/private.pem")), privateKey);
    EXPECT_EQ(read(keys + QStringLiteral("/public.pem")), publicKey);

    const QString halfKept = dir.filePath(QStringLiteral("half"));
    QDir().mkpath(halfKept);
    write(halfKept + QStringLiteral("/public.pem"), publicKey);
    EXPECT_EQ(sign({QStringLiteral("keygen"), halfKept}).status, 1) << "only the public half is there";
    EXPECT_FALSE(QFile::exists(halfKept + QStringLiteral("/private.pem")));

    ASSERT_EQ(sign({QStringLiteral("keygen"), QStringLiteral("--force"), keys}).status, 0);
    EXPECT_NE(read(keys + QStringLiteral("/private.pem")), privateKey);
    EXPECT_TRUE(Signature::keyUsable(read(keys + QStringLiteral("/public.pem"))));
}

}  // namespace
