#pragma once

#include <QStringView>
#include <array>
#include <span>

// One key and its translations, in the order of Lang: es (the key), en, it, fr, de, pt.
using TextRow = std::array<QStringView, 6>;

namespace L10n {

// The rows of the main table and of the extra table, from which table() and extra() are built.
std::span<const TextRow> mainRows();
std::span<const TextRow> extraRows();

}  // namespace L10n
