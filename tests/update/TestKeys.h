#pragma once

#include <QByteArray>

// A key pair (P-256 unless told) made by OpenSSL for one test, and signatures made with it; no key of a test is
// stored anywhere.
class TestKey {
public:
    explicit TestKey(const char* curve = "P-256");
    ~TestKey();
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    QByteArray publicPem() const;
    QByteArray privatePem() const;
    // The raw 64-byte r‖s signature and the DER one over message, with SHA-256.
    QByteArray signRaw(const QByteArray& message) const;
    QByteArray signDer(const QByteArray& message) const;
    // The text of a .sig file: Base64 of the raw signature and a line feed.
    QByteArray signatureFile(const QByteArray& message) const;

private:
    struct evp_pkey_st* key;
};
