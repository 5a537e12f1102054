#pragma once

#include "l10n/L10n.h"

#include <QString>

// The languages the recogniser reads a picture in: the interface language and English, as
// Tesseract names its language data ("spa+eng"); English alone for an English interface. English
// comes second, so that a word both could read goes to the interface language.
namespace TextLanguages {

QString tesseractCode(Lang lang);
QString forInterface(Lang lang);

}  // namespace TextLanguages
