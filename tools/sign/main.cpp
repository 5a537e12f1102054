// glimmerly-sign: makes the publisher's P-256 key pair, signs an update manifest (writing the .sig
// file the updater fetches next to it) and verifies a manifest with the program's own check.
//
//   glimmerly-sign keygen [--force] DIR          DIR/private.pem (mode 600) and DIR/public.pem; an
//                                                existing pair is replaced only with --force
//   glimmerly-sign sign KEY.pem MANIFEST         the .sig file beside MANIFEST, named as the updater
//                                                fetches it (actualizacion.json: actualizacion.sig)
//   glimmerly-sign verify PUBKEY.pem MANIFEST SIGFILE
//
// Exit status: 0 done (or "ok"), 1 a signature that does not verify ("bad: reason") or a key pair
// that keygen would overwrite, 2 unusable input.
#include "update/OpenSslHandles.h"
#include "update/Signature.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace OpenSslHandles;

constexpr int done = 0;
constexpr int bad = 1;
constexpr int unusable = 2;

int usage() {
    std::fputs("usage: glimmerly-sign keygen [--force] DIR\n"
               "       glimmerly-sign sign KEY.pem MANIFEST\n"
               "       glimmerly-sign verify PUBKEY.pem MANIFEST SIGFILE\n",
               stderr);
    return unusable;
}

int complain(const QString& message) {
    std::fprintf(stderr, "glimmerly-sign: %s\n", qPrintable(message));
    return unusable;
}

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

QByteArray pemOf(int (*writer)(BIO*, const EVP_PKEY*), const EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || writer(bio.get(), key) != 1) return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

int writePrivate(BIO* bio, const EVP_PKEY* key) {
    return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
}

int writePublic(BIO* bio, const EVP_PKEY* key) { return PEM_write_bio_PUBKEY(bio, key); }

// Writes the file whole or not at all; the system's reason on failure.
std::optional<QString> save(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions) || file.write(bytes) != bytes.size()
        || !file.flush() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

// A publisher's signing key cannot be made again: once manifests are signed with it, losing it to
// a second keygen would leave every installed copy believing a key nobody holds.
int keygen(const QString& folder, bool force) {
    const QDir dir(folder);
    for (const char* name : {"private.pem", "public.pem"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        const QFileInfo info(path);
        if (!force && (info.exists() || info.isSymLink())) {
            std::fprintf(stderr, "glimmerly-sign: %s already exists; keygen --force replaces the key pair\n",
                         qPrintable(path));
            return bad;
        }
    }
    if (!QDir().mkpath(folder)) return complain(QStringLiteral("cannot create ") + folder);
    Key key(EVP_EC_gen("P-256"));
    if (!key) return complain(QStringLiteral("cannot make a P-256 key"));
    const QByteArray privatePem = pemOf(writePrivate, key.get());
    const QByteArray publicPem = pemOf(writePublic, key.get());
    if (privatePem.isEmpty() || publicPem.isEmpty()) return complain(QStringLiteral("cannot write the key as PEM"));
    if (const std::optional<QString> failed = save(dir.filePath(QStringLiteral("private.pem")), privatePem,
                                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return complain(QStringLiteral("cannot write the private key into %1: %2").arg(folder, *failed));
    if (const std::optional<QString> failed =
            save(dir.filePath(QStringLiteral("public.pem")), publicPem,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return complain(QStringLiteral("cannot write the public key into %1: %2").arg(folder, *failed));
    return done;
}

// The raw r‖s form of a DER signature, each half padded to 32 bytes.
QByteArray rawFromDer(const QByteArray& der) {
    const auto* in = reinterpret_cast<const unsigned char*>(der.constData());
    Sig sig(d2i_ECDSA_SIG(nullptr, &in, static_cast<long>(der.size())));
    if (!sig) return {};
    QByteArray raw(Signature::rawSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out, Signature::rawSize / 2) != Signature::rawSize / 2
        || BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out + Signature::rawSize / 2, Signature::rawSize / 2)
               != Signature::rawSize / 2)
        return {};
    return raw;
}

// The updater fetches the signature at the manifest's address with its last extension replaced.
QString signaturePathFor(const QString& manifestPath) {
    QString path = manifestPath;
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot > slash + 1) path.truncate(dot);
    return path + QStringLiteral(".sig");
}

int sign(const QString& keyPath, const QString& manifestPath) {
    const std::optional<QByteArray> pem = readAll(keyPath);
    if (!pem) return complain(QStringLiteral("cannot read ") + keyPath);
    const std::optional<QByteArray> manifest = readAll(manifestPath);
    if (!manifest) return complain(QStringLiteral("cannot read ") + manifestPath);
    Bio bio(BIO_new_mem_buf(pem->constData(), static_cast<int>(pem->size())));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || !EVP_PKEY_is_a(key.get(), "EC")) return complain(keyPath + QStringLiteral(" holds no EC private key"));
    // The check below refuses any other curve, so a key of one is caught before a useless signature.
    const QByteArray publicPem = pemOf(writePublic, key.get());
    if (!Signature::keyUsable(publicPem)) return complain(keyPath + QStringLiteral(" is not a P-256 key"));

    MdContext context(EVP_MD_CTX_new());
    std::size_t size = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(manifest->constData()),
                          static_cast<std::size_t>(manifest->size()))
               != 1)
        return complain(QStringLiteral("cannot sign"));
    QByteArray der(static_cast<qsizetype>(size), '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &size,
                       reinterpret_cast<const unsigned char*>(manifest->constData()),
                       static_cast<std::size_t>(manifest->size()))
        != 1)
        return complain(QStringLiteral("cannot sign"));
    der.truncate(static_cast<qsizetype>(size));
    const QByteArray raw = rawFromDer(der);
    if (raw.isEmpty()) return complain(QStringLiteral("cannot read the signature"));
    const QByteArray text = Signature::fileText(raw);
    // The same check the program runs, so that a signature that leaves here is one it believes.
    if (!Signature::check(publicPem, *manifest, text).believed)
        return complain(QStringLiteral("the signature does not verify"));
    const QString signaturePath = signaturePathFor(manifestPath);
    if (const std::optional<QString> failed =
            save(signaturePath, text,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return complain(QStringLiteral("cannot write %1: %2").arg(signaturePath, *failed));
    return done;
}

int verify(const QString& keyPath, const QString& manifestPath, const QString& signaturePath) {
    const std::optional<QByteArray> pem = readAll(keyPath);
    if (!pem) return complain(QStringLiteral("cannot read ") + keyPath);
    if (!Signature::keyUsable(*pem)) return complain(keyPath + QStringLiteral(" holds no P-256 public key"));
    const std::optional<QByteArray> manifest = readAll(manifestPath);
    if (!manifest) return complain(QStringLiteral("cannot read ") + manifestPath);
    const std::optional<QByteArray> signature = readAll(signaturePath);
    if (!signature) return complain(QStringLiteral("cannot read ") + signaturePath);
    const Signature::Verdict verdict = Signature::check(*pem, *manifest, *signature);
    if (verdict.believed) {
        std::puts("ok");
        return done;
    }
    std::printf("bad: %s\n", qPrintable(verdict.reason));
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 2 && args[0] == u"keygen") return keygen(args[1], false);
    if (args.size() == 3 && args[0] == u"keygen" && args[1] == u"--force") return keygen(args[2], true);
    if (args.size() == 3 && args[0] == u"sign") return sign(args[1], args[2]);
    if (args.size() == 4 && args[0] == u"verify") return verify(args[1], args[2], args[3]);
    return usage();
}
