#include "toolbar/RecentColors.h"

#include "settings/DefaultsKeys.h"
#include "settings/SettingsStore.h"
#include "ui/Theme.h"

#include <algorithm>

namespace RecentColors {

namespace {

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

QList<QColor> parse(const QStringList& stored) {
    QList<QColor> result;
    for (const QString& entry : stored) {
        QString digits = entry;
        while (digits.startsWith(QLatin1Char('#'))) digits.remove(0, 1);
        while (digits.endsWith(QLatin1Char('#'))) digits.chop(1);
        // Digits only: QString's own conversion would also take a sign, "0x" or spaces.
        if (digits.size() != 6 || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit)) continue;
        const uint value = digits.toUInt(nullptr, 16);
        result << QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    }
    return result;
}

QStringList added(const QStringList& stored, const QColor& color) {
    const QString entry = hex(color);
    QStringList result = stored;
    result.removeAll(entry);
    result.prepend(entry);
    return result.mid(0, kLimit);
}

QList<QColor> colors() { return parse(SettingsStore::open()->value(DefaultsKeys::recentColours).toStringList()); }

std::optional<QString> add(const QColor& color) {
    auto store = SettingsStore::open();
    store->setValue(DefaultsKeys::recentColours,
                    added(store->value(DefaultsKeys::recentColours).toStringList(), color));
    return SettingsStore::save(*store);
}

}  // namespace RecentColors
