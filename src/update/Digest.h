#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

// SHA-256 fed piece by piece, so that a download is hashed while it arrives and never has to be held
// in memory as a whole.
class Digest {
public:
    Digest();
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void add(QByteArrayView bytes);
    // 64 lower-case hexadecimal digits; the digest cannot be fed after this.
    QString hex();

    static QString of(QByteArrayView bytes);

private:
    struct Context;
    std::unique_ptr<Context> context;
};
