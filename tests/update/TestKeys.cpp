#include "TestKeys.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace {

QByteArray pem(int (*writer)(BIO*, const EVP_PKEY*), const EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    writer(bio, key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return out;
}

int writePrivate(BIO* bio, const EVP_PKEY* key) {
    return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
}
int writePublic(BIO* bio, const EVP_PKEY* key) { return PEM_write_bio_PUBKEY(bio, key); }

}  // namespace

TestKey::TestKey(const char* curve) : key(EVP_EC_gen(curve)) {
    if (!key) throw std::runtime_error("EVP_EC_gen failed");
}

TestKey::~TestKey() { EVP_PKEY_free(key); }

QByteArray TestKey::publicPem() const { return pem(writePublic, key); }
QByteArray TestKey::privatePem() const { return pem(writePrivate, key); }

QByteArray TestKey::signDer(const QByteArray& message) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::size_t size = 0;
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key);
    EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(message.constData()),
                   static_cast<std::size_t>(message.size()));
    QByteArray der(static_cast<qsizetype>(size), '\0');
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(der.data()), &size,
                   reinterpret_cast<const unsigned char*>(message.constData()),
                   static_cast<std::size_t>(message.size()));
    EVP_MD_CTX_free(context);
    der.truncate(static_cast<qsizetype>(size));
    return der;
}

QByteArray TestKey::signRaw(const QByteArray& message) const {
    const QByteArray der = signDer(message);
    const auto* in = reinterpret_cast<const unsigned char*>(der.constData());
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &in, static_cast<long>(der.size()));
    QByteArray raw(64, '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), out, 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), out + 32, 32);
    ECDSA_SIG_free(sig);
    return raw;
}

QByteArray TestKey::signatureFile(const QByteArray& message) const { return signRaw(message).toBase64() + '\n'; }
