#pragma once

#include "text/TextReader.h"

// The one function of the recogniser module, as the program calls it: both sides are built from
// this tree by the same compiler, so the call carries the program's own types.
namespace TextModule {

struct Call {
    const QImage* picture;
    double scale;
    const QString* languages;
    const std::atomic<bool>* cancel;
    TextReader::Reading* reading;  // the answer
};

using ReadFunction = void (*)(const Call*);
inline constexpr const char* readSymbol = "glimmerly_texto_read";
inline constexpr const char* fileName = "libglimmerly-texto.so";

}  // namespace TextModule
