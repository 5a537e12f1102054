// libFuzzer target for what travels on the agent's socket, which any process of the user may write
// to: a screenshot request the agent accepts names a real display number and options that go
// together, and reads back the same when the launch writes it again (a delayed capture's seconds
// too); the answers a launch reads give no crash, and a failure's line comes back as it was sent.
#include <cstdint>
#include <cstdlib>

#include "app/DelayedCapture.h"
#include "app/Screenshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const Screenshot::Reading reading = Screenshot::fromRequest("screenshot " + bytes);
    if (reading.problem) {
        if (reading.problem->isEmpty()) std::abort();
    } else {
        const CommandLine::Screenshot& options = reading.options;
        if (options.display && (*options.display < 0 || options.lastRegion)) std::abort();
        const Screenshot::Reading again = Screenshot::fromRequest(Screenshot::request(options));
        if (again.problem || again.options.display != options.display || again.options.lastRegion != options.lastRegion
            || again.options.toClipboard != options.toClipboard || again.options.format != options.format)
            std::abort();
    }

    // A delayed capture waits as long as --delay may, and its request reads back the same seconds.
    if (const std::optional<double> seconds = DelayedCapture::fromRequest("capture " + bytes))
        if (!(*seconds >= 0 && *seconds <= 60)
            || DelayedCapture::fromRequest(DelayedCapture::request(*seconds)) != seconds)
            std::abort();

    if (const std::optional<Screenshot::Answer> answer = Screenshot::readAnswer(bytes))
        if (answer->ok && answer->png.size() != bytes.size() - bytes.indexOf('\n') - 1) std::abort();

    QString text = QString::fromUtf8(bytes);
    const std::optional<Screenshot::Answer> failed = Screenshot::readAnswer(Screenshot::failure(text));
    if (!failed || failed->ok || failed->error != text.replace(u'\n', u' ')) std::abort();
    return 0;
}
