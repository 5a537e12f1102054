// The build without a recogniser (GLIMMERLY_TEXT=OFF).
#include "text/TextReader.h"

namespace TextReader {

bool available() { return false; }

void load() {}

Reading read(const QImage&, double, const QString&, const std::atomic<bool>*) {
    return {{}, false, QStringLiteral("no text recognition in this build")};
}

}  // namespace TextReader
