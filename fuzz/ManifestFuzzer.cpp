// libFuzzer target for the update manifest's reader: any bytes (the reader runs only after the
// signature is checked, but the publisher's tools and a mistaken manifest reach it too) must give
// no crash, no sanitizer report and the same answer twice, and a manifest it accepts must hold every
// member with its type.
#include <cstdint>
#include <cstdlib>

#include "update/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Manifest> first = Manifest::decode(json);
    const std::optional<Manifest> second = Manifest::decode(json);
    if (first.has_value() != second.has_value()) std::abort();
    if (!first) return 0;
    if (first->version != second->version || first->novedades != second->novedades
        || first->download.url != second->download.url || first->download.sha256 != second->download.sha256)
        std::abort();
    for (const Lang lang : {Lang::es, Lang::en, Lang::it, Lang::fr, Lang::de, Lang::pt}) {
        const QString notes = first->notas(lang);
        if (!notes.isEmpty() && !first->novedades.values().contains(notes)) std::abort();
    }
    return 0;
}
