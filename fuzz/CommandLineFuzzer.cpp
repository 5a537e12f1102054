// libFuzzer target for the command line's reader: the input is split at zero bytes into arguments.
// Every list must give no crash, no sanitizer report, the same reading twice, an error that names
// one of the arguments, and a usable --screenshot only with the options that go together.
#include <cstdint>
#include <cstdlib>

#include "app/CommandLine.h"

namespace {

bool sameReading(const CommandLine& a, const CommandLine& b) {
    return a.request == b.request && a.mode == b.mode && a.developer == b.developer && a.values == b.values
           && a.error == b.error && a.incomplete == b.incomplete && a.invalid == b.invalid
           && a.screenshot.path == b.screenshot.path && a.screenshot.toClipboard == b.screenshot.toClipboard
           && a.screenshot.display == b.screenshot.display && a.screenshot.lastRegion == b.screenshot.lastRegion
           && a.screenshot.delaySeconds == b.screenshot.delaySeconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList arguments;
    if (!bytes.isEmpty())
        for (const QByteArray& piece : bytes.split('\0')) arguments.append(QString::fromUtf8(piece));
    const CommandLine line = CommandLine::parse(arguments);
    if (!sameReading(line, CommandLine::parse(arguments))) std::abort();
    if (line.error) {
        if (!arguments.contains(*line.error)) std::abort();
        return 0;
    }
    if (line.invalid) {
        if (line.invalid->isEmpty() || line.invalid->contains(u'\n')) std::abort();
        return 0;
    }
    if (line.developer && (line.mode == CommandLine::Mode::none || line.values.isEmpty())) std::abort();
    if (line.request == CommandLine::Request::capture
        && !(line.screenshot.delaySeconds >= 0 && line.screenshot.delaySeconds <= 60))
        std::abort();
    if (line.request != CommandLine::Request::screenshot) return 0;
    const CommandLine::Screenshot& shot = line.screenshot;
    if (shot.path.isEmpty() == !shot.toClipboard) std::abort();
    if (shot.display && (*shot.display < 0 || shot.lastRegion)) std::abort();
    if (!(shot.delaySeconds >= 0 && shot.delaySeconds <= 60)) std::abort();
    return 0;
}
