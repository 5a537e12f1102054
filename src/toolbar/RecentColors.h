#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <optional>

// The colours last taken with the eyedropper, newest first, at most ten, kept in the user's
// settings under "coloresRecientes" as "#RRGGBB" strings and shared by every editor.
namespace RecentColors {

inline constexpr int kLimit = 10;

// The stored colours in stored order; entries that are not six hexadecimal digits (with or
// without "#") are skipped.
QList<QColor> colors();
// Puts the colour at the front, drops its older copies, keeps the first ten. Returns the system's
// reason when the settings could not be written; nothing when they were.
[[nodiscard]] std::optional<QString> add(const QColor& color);

// The pieces over plain lists, for tests.
QList<QColor> parse(const QStringList& stored);
QStringList added(const QStringList& stored, const QColor& color);

}  // namespace RecentColors
