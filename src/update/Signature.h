#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The detached signature of the update manifest: the standard Base64 text (with padding, blank space
// allowed only around it) of a 64-byte ECDSA P-256 signature r‖s (IEEE P1363) over the manifest's
// exact bytes, hashed with SHA-256.
namespace Signature {

// The size of a raw P-256 signature: r and s, 32 big-endian bytes each.
inline constexpr qsizetype rawSize = 64;

struct Verdict {
    bool believed = false;
    QString reason;  // why not, in the log's words; empty when believed
};

// Standard Base64 with its padding and nothing else; nullopt for any other character, a length that
// is not a multiple of four, or padding that is not at the very end.
std::optional<QByteArray> decodeBase64Strict(QByteArrayView text);

// Checks signatureFile (the text of the .sig file) over message with the PEM public key (a
// SubjectPublicKeyInfo of a P-256 key). The message is not interpreted in any way.
Verdict check(QByteArrayView publicKeyPem, QByteArrayView message, QByteArrayView signatureFile);

// Whether the PEM text holds a P-256 public key this check can use.
bool keyUsable(QByteArrayView publicKeyPem);

// The text of a signature file for a raw signature: its Base64 and one line feed.
QByteArray fileText(const QByteArray& raw);

}  // namespace Signature
