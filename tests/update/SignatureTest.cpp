#include "TestKeys.h"

#include "update/Signature.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

const QByteArray kManifest = R"({
  "version": "1.4.2",
  "novedades": {"es": "Arreglos", "en": "Fixes"},
  "linux": {"url": "https://glimmerly.example/Glimmerly-1.4.2.tar", "sha256": "00"}
}
)";

// The vectors are part of the source tree (tests/data/wycheproof): missing, the tests fail.
QByteArray wycheproof(const char* file) {
    QFile json(QStringLiteral(GLIMMERLY_WYCHEPROOF "/") + QLatin1StringView(file));
    if (!json.open(QIODevice::ReadOnly)) return {};
    return json.readAll();
}

TEST(SignatureTest, AnOpenSslSignatureIsBelievedAndAnyChangedByteIsNot) {
    const TestKey key;
    const QByteArray signature = key.signatureFile(kManifest);
    EXPECT_TRUE(Signature::check(key.publicPem(), kManifest, signature).believed);

    for (qsizetype i = 0; i < kManifest.size(); ++i) {
        QByteArray changed = kManifest;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_FALSE(Signature::check(key.publicPem(), changed, signature).believed) << "byte " << i;
    }
    // Whitespace is part of the signed bytes too.
    QByteArray spaced = kManifest;
    spaced.insert(1, ' ');
    EXPECT_FALSE(Signature::check(key.publicPem(), spaced, signature).believed);
    EXPECT_FALSE(Signature::check(key.publicPem(), kManifest.trimmed(), signature).believed);

    const QByteArray raw = key.signRaw(kManifest);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray changed = raw;
        changed[i] = static_cast<char>(changed[i] ^ 0x80);
        EXPECT_FALSE(Signature::check(key.publicPem(), kManifest, changed.toBase64()).believed) << "byte " << i;
    }
    const TestKey other;
    EXPECT_FALSE(Signature::check(other.publicPem(), kManifest, signature).believed);
}

TEST(SignatureTest, BlankSpaceIsAllowedAroundTheBase64AndNowhereInside) {
    const TestKey key;
    const QByteArray base64 = key.signRaw(kManifest).toBase64();
    struct Case {
        QByteArray text;
        bool believed;
    };
    const Case cases[] = {
        {base64, true},
        {base64 + "\n", true},
        {base64 + "\r\n", true},
        {"  \t\n" + base64 + " \n\n", true},
        {base64.left(40) + "\n" + base64.mid(40), false},
        {base64.left(40) + " " + base64.mid(40), false},
        {base64.left(base64.size() - 2), false},  // the padding removed
        {base64 + "==", false},
        {base64.left(10) + "=" + base64.mid(11), false},
        {base64.left(20) + "-" + base64.mid(21), false},  // the URL-safe alphabet is another one
        {"\xef\xbb\xbf" + base64, false},                 // a byte-order mark is not blank space
        {"\xff" + base64, false},                         // not UTF-8
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Signature::check(key.publicPem(), kManifest, c.text).believed, c.believed) << c.text.toStdString();
}

TEST(SignatureTest, OnlyTheRawFormIsAcceptedNotDer) {
    const TestKey key;
    const QByteArray der = key.signDer(kManifest);
    ASSERT_NE(der.size(), Signature::rawSize);
    const Signature::Verdict verdict = Signature::check(key.publicPem(), kManifest, der.toBase64());
    EXPECT_FALSE(verdict.believed);
    EXPECT_FALSE(verdict.reason.isEmpty());
    // A raw signature with a byte more or less is refused as well.
    const QByteArray raw = key.signRaw(kManifest);
    EXPECT_FALSE(Signature::check(key.publicPem(), kManifest, (raw + '\0').toBase64()).believed);
    EXPECT_FALSE(Signature::check(key.publicPem(), kManifest, raw.left(63).toBase64()).believed);
}

TEST(SignatureTest, AKeyThatIsNotAP256PublicKeyBelievesNothing) {
    const TestKey key;
    const QByteArray signature = key.signatureFile(kManifest);
    QByteArray brokenPem = key.publicPem();
    brokenPem[40] = brokenPem[40] == 'A' ? 'B' : 'A';
    for (const QByteArray& pem : {QByteArray(), QByteArray("not a key"), key.privatePem(), brokenPem})
        EXPECT_FALSE(Signature::check(pem, kManifest, signature).believed) << pem.toStdString();

    // A sound key of another curve, with a signature that is sound for it, is refused too.
    const TestKey p384("P-384");
    EXPECT_FALSE(Signature::keyUsable(p384.publicPem()));
    EXPECT_FALSE(Signature::check(p384.publicPem(), kManifest, p384.signatureFile(kManifest)).believed);
    EXPECT_TRUE(Signature::keyUsable(key.publicPem()));
}

TEST(SignatureTest, StrictBase64DecodesOnlyCanonicalPaddedText) {
    EXPECT_EQ(Signature::decodeBase64Strict("TWFu"), QByteArray("Man"));
    EXPECT_EQ(Signature::decodeBase64Strict("TWE="), QByteArray("Ma"));
    EXPECT_EQ(Signature::decodeBase64Strict("TQ=="), QByteArray("M"));
    EXPECT_EQ(Signature::decodeBase64Strict(""), QByteArray(""));
    for (const char* bad : {"TWE", "TQ", "T===", "TQ=a", "TQ==TWFu", "TW u", "TW_u", "TWFu\n"})
        EXPECT_FALSE(Signature::decodeBase64Strict(bad).has_value()) << bad;
}

// Every Wycheproof vector for P-256 with SHA-256 in the P1363 form gets its verdict through the
// program's own check, fed the way the updater feeds it: the key as PEM, the signature as the text
// of a signature file.
TEST(SignatureTest, EveryWycheproofVectorGetsItsExpectedVerdict) {
    const QByteArray json = wycheproof("ecdsa_secp256r1_sha256_p1363_test.json");
    ASSERT_FALSE(json.isEmpty()) << "the Wycheproof vectors are missing from " GLIMMERLY_WYCHEPROOF;
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    int tested = 0, valid = 0;
    for (const QJsonValue& groupValue : root.value(QStringLiteral("testGroups")).toArray()) {
        const QJsonObject group = groupValue.toObject();
        const QByteArray pem = group.value(QStringLiteral("publicKeyPem")).toString().toLatin1();
        for (const QJsonValue& testValue : group.value(QStringLiteral("tests")).toArray()) {
            const QJsonObject test = testValue.toObject();
            const QByteArray message = QByteArray::fromHex(test.value(QStringLiteral("msg")).toString().toLatin1());
            const QByteArray sig = QByteArray::fromHex(test.value(QStringLiteral("sig")).toString().toLatin1());
            const bool expected = test.value(QStringLiteral("result")).toString() == u"valid";
            EXPECT_EQ(Signature::check(pem, message, sig.toBase64() + '\n').believed, expected)
                << "tcId " << test.value(QStringLiteral("tcId")).toInt() << ": "
                << test.value(QStringLiteral("comment")).toString().toStdString();
            ++tested;
            valid += expected ? 1 : 0;
        }
    }
    EXPECT_EQ(tested, root.value(QStringLiteral("numberOfTests")).toInt());
    EXPECT_GT(valid, 0);
}

TEST(SignatureTest, WycheproofDerSignaturesAreRefused) {
    const QByteArray json = wycheproof("ecdsa_secp256r1_sha256_test.json");
    ASSERT_FALSE(json.isEmpty()) << "the Wycheproof vectors are missing from " GLIMMERLY_WYCHEPROOF;
    int refused = 0;
    for (const QJsonValue& groupValue :
         QJsonDocument::fromJson(json).object().value(QStringLiteral("testGroups")).toArray()) {
        const QJsonObject group = groupValue.toObject();
        const QByteArray pem = group.value(QStringLiteral("publicKeyPem")).toString().toLatin1();
        for (const QJsonValue& testValue : group.value(QStringLiteral("tests")).toArray()) {
            const QJsonObject test = testValue.toObject();
            if (test.value(QStringLiteral("result")).toString() != u"valid") continue;
            const QByteArray message = QByteArray::fromHex(test.value(QStringLiteral("msg")).toString().toLatin1());
            const QByteArray der = QByteArray::fromHex(test.value(QStringLiteral("sig")).toString().toLatin1());
            EXPECT_FALSE(Signature::check(pem, message, der.toBase64()).believed)
                << "tcId " << test.value(QStringLiteral("tcId")).toInt();
            ++refused;
        }
    }
    EXPECT_GT(refused, 100);
}

}  // namespace
