#include "update/Signature.h"
#include "update/OpenSslHandles.h"

#include <QStringDecoder>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <memory>

namespace Signature {
namespace {

using namespace OpenSslHandles;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    for (int i = 0; i < 64; ++i)
        if (kAlphabet[i] == c) return i;
    return -1;
}

Verdict no(const char* reason) { return Verdict{false, QString::fromLatin1(reason)}; }

// Only a P-256 key is trusted: a key of another curve or kind in the PEM is a broken build.
Key loadKey(QByteArrayView pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || !EVP_PKEY_is_a(key.get(), "EC")) return nullptr;
    std::array<char, 64> group{};
    std::size_t length = 0;
    if (EVP_PKEY_get_group_name(key.get(), group.data(), group.size(), &length) != 1) return nullptr;
    if (QByteArrayView(group.data(), static_cast<qsizetype>(length)) != "prime256v1") return nullptr;
    return key;
}

// OpenSSL verifies DER signatures; the raw r‖s pair is rewritten as one.
QByteArray derFromRaw(const QByteArray& raw) {
    Sig sig(ECDSA_SIG_new());
    if (!sig) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    BIGNUM* r = BN_bin2bn(bytes, rawSize / 2, nullptr);
    BIGNUM* s = BN_bin2bn(bytes + rawSize / 2, rawSize / 2, nullptr);
    if (!r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return {};
    }
    const int size = i2d_ECDSA_SIG(sig.get(), nullptr);
    if (size <= 0) return {};
    QByteArray der(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    if (i2d_ECDSA_SIG(sig.get(), &out) != size) return {};
    return der;
}

}  // namespace

std::optional<QByteArray> decodeBase64Strict(QByteArrayView text) {
    if (text.size() % 4 != 0) return std::nullopt;
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    for (qsizetype at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        std::array<int, 4> values{};
        int padding = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at + i];
            if (c == '=') {
                // Padding only at the very end, at most two, and nothing after it.
                if (!last || i < 2) return std::nullopt;
                ++padding;
                values[static_cast<std::size_t>(i)] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt;
            values[static_cast<std::size_t>(i)] = sextet(c);
            if (values[static_cast<std::size_t>(i)] < 0) return std::nullopt;
        }
        const int bits = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        out.append(static_cast<char>((bits >> 16) & 0xFF));
        if (padding < 2) out.append(static_cast<char>((bits >> 8) & 0xFF));
        if (padding < 1) out.append(static_cast<char>(bits & 0xFF));
    }
    return out;
}

Verdict check(QByteArrayView publicKeyPem, QByteArrayView message, QByteArrayView signatureFile) {
    // A byte-order mark is kept as a character, which the Base64 decoding then refuses.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(signatureFile);
    if (utf8.hasError()) return no("la firma no es texto UTF-8");
    const std::optional<QByteArray> raw = decodeBase64Strict(text.trimmed().toLatin1());
    // toLatin1 turns any character beyond Latin-1 into '?', which the strict decoder refuses.
    if (!raw) return no("la firma no es Base64");
    const Key key = loadKey(publicKeyPem);
    if (!key) return no("la clave publica no sirve");
    if (raw->size() != rawSize) return no("la firma no mide 64 bytes");
    const QByteArray der = derFromRaw(*raw);
    if (der.isEmpty()) return no("la firma no se puede leer");

    MdContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return no("no se puede verificar");
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(der.constData()), static_cast<std::size_t>(der.size()),
        reinterpret_cast<const unsigned char*>(message.data()), static_cast<std::size_t>(message.size()));
    if (result != 1) return no("la firma no corresponde");
    return Verdict{true, {}};
}

bool keyUsable(QByteArrayView publicKeyPem) { return loadKey(publicKeyPem) != nullptr; }

QByteArray fileText(const QByteArray& raw) { return raw.toBase64() + '\n'; }

}  // namespace Signature
