#include "text/TextLanguages.h"

namespace TextLanguages {

QString tesseractCode(Lang lang) {
    switch (lang) {
    case Lang::es:
        return QStringLiteral("spa");
    case Lang::en:
        return QStringLiteral("eng");
    case Lang::it:
        return QStringLiteral("ita");
    case Lang::fr:
        return QStringLiteral("fra");
    case Lang::de:
        return QStringLiteral("deu");
    case Lang::pt:
        return QStringLiteral("por");
    }
    return QStringLiteral("eng");
}

QString forInterface(Lang lang) {
    if (lang == Lang::en) return tesseractCode(lang);
    return tesseractCode(lang) + QStringLiteral("+eng");
}

}  // namespace TextLanguages
