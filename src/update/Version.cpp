#include "update/Version.h"

#include <QList>
#include <algorithm>

namespace Updater {
namespace {

QList<qlonglong> numbers(const QString& version) {
    QList<qlonglong> out;
    for (const QString& piece : version.split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong value = piece.toLongLong(&ok, 10);
        out.append(ok ? value : 0);
    }
    return out;
}

}  // namespace

QString current() { return QStringLiteral(GLIMMERLY_VERSION); }

bool isNewer(const QString& a, const QString& b) {
    const QList<qlonglong> left = numbers(a);
    const QList<qlonglong> right = numbers(b);
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qlonglong x = i < left.size() ? left[i] : 0;
        const qlonglong y = i < right.size() ? right[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

}  // namespace Updater
