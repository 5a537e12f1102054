// The public key the shipped updater believes, read from the program as the build made it, and the
// build's own check of a key file.
#include "TestKeys.h"

#include "update/OpenSslHandles.h"
#include "update/Signature.h"
#include "update/UpdaterBuild.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/pem.h>

#include <array>
#include <memory>

namespace {

using namespace OpenSslHandles;

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the build's check of GLIMMERLY_UPDATE_KEY takes the key file holding text.
bool buildAccepts(const QByteArray& text) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("key.pem"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
    file.close();
    QProcess cmake;
    cmake.start(QStringLiteral(GLIMMERLY_CMAKE), {QStringLiteral("-DGLIMMERLY_UPDATE_KEY=") + path,
                                                  QStringLiteral("-P"), QStringLiteral(GLIMMERLY_UPDATE_KEY_CHECK)});
    cmake.waitForFinished(30000);
    return cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

}  // namespace

// Read on its own with OpenSSL, not only through the updater's loader: an EC key on prime256v1 whose
// point lies on the curve.
TEST(BuiltInKeyTest, TheProgramHoldsTheKeyFileAsAWellFormedP256Key) {
    const QByteArray embedded = Updater::build().publicKey;
    EXPECT_EQ(embedded, read(QStringLiteral(GLIMMERLY_UPDATE_KEY_FILE))) << GLIMMERLY_UPDATE_KEY_FILE;

    Bio bio(BIO_new_mem_buf(embedded.constData(), static_cast<int>(embedded.size())));
    ASSERT_TRUE(bio);
    const Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(key) << "not a PEM public key";
    EXPECT_TRUE(EVP_PKEY_is_a(key.get(), "EC"));
    std::array<char, 64> group{};
    std::size_t length = 0;
    ASSERT_EQ(EVP_PKEY_get_group_name(key.get(), group.data(), group.size(), &length), 1);
    EXPECT_STREQ(group.data(), "prime256v1");
    const std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> context(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    ASSERT_TRUE(context);
    EXPECT_EQ(EVP_PKEY_public_check(context.get()), 1) << "the point is not on the curve";

    EXPECT_TRUE(Signature::keyUsable(embedded)) << "the updater's own loader refuses it";
}

TEST(BuiltInKeyTest, TheBuildStopsAtAKeyFileThatIsNotAP256PublicKey) {
    const QByteArray builtIn = read(QStringLiteral(GLIMMERLY_UPDATE_KEY_FILE));
    const TestKey p256;
    const TestKey p384("P-384");
    QByteArray shortened = builtIn;
    shortened.remove(shortened.indexOf("\n-----END") - 5, 1);
    QByteArray armourOnly = builtIn;
    armourOnly.replace("PUBLIC KEY", "CERTIFICATE");

    EXPECT_TRUE(buildAccepts(builtIn));
    EXPECT_TRUE(buildAccepts(p256.publicPem()));
    EXPECT_TRUE(buildAccepts("A comment before the block.\n" + p256.publicPem()));
    const std::pair<const char*, QByteArray> refused[] = {
        {"empty", QByteArray()},          {"a P-384 key", p384.publicPem()}, {"a private key", p256.privatePem()},
        {"a character short", shortened}, {"another block", armourOnly},     {"plain text", "not a key\n"},
    };
    for (const auto& [name, text] : refused) EXPECT_FALSE(buildAccepts(text)) << name;
}
