#include "update/Digest.h"

#include <openssl/evp.h>

struct Digest::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Digest::Digest() : context(std::make_unique<Context>()) {
    // Only allocation can fail here, and then every later call fails too and hex() is empty, which
    // matches no signed digest.
    EVP_DigestInit_ex(context->md, EVP_sha256(), nullptr);
}

Digest::~Digest() = default;

void Digest::add(QByteArrayView bytes) {
    EVP_DigestUpdate(context->md, bytes.data(), static_cast<std::size_t>(bytes.size()));
}

QString Digest::hex() {
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context->md, value, &length) != 1) return {};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(value), static_cast<qsizetype>(length)).toHex());
}

QString Digest::of(QByteArrayView bytes) {
    Digest digest;
    digest.add(bytes);
    return digest.hex();
}
