#include "app/TextCommand.h"

#include "app/Screenshot.h"
#include "l10n/L10n.h"
#include "platform/Instance.h"
#include "platform/ScreenGrabber.h"
#include "text/TextLanguages.h"
#include "text/TextReader.h"

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <thread>

namespace TextCommand {

namespace {

// As for --screenshot: the agent grabs and encodes within a second or two even at 5K.
constexpr int answerMs = 30000;

// The picture's pixels per point are not known here (a file, or a PNG of several displays): the
// text is read as at scale 1, which enlarges it; at scale 2 that only costs time.
constexpr double assumedScale = 1;

int failed(const QString& why) {
    std::fputs((QStringLiteral("glimmerly: ") + why + u'\n').toLocal8Bit().constData(), stderr);
    return 1;
}

struct Picture {
    QImage image;
    QString error;
};

Picture fromScreen(char* program, SingleInstance& instance, const CommandLine::Screenshot& options) {
    if (const std::optional<QByteArray> bytes = instance.request(Screenshot::request(options), answerMs)) {
        const std::optional<Screenshot::Answer> answer = Screenshot::readAnswer(*bytes);
        if (!answer) return {{}, L10n::t(QStringLiteral("Glimmerly no respondió a tiempo."))};
        if (!answer->ok) return {{}, answer->error};
        return {QImage::fromData(answer->png, "PNG"), {}};
    }
    // No agent: this launch grabs. Qt must not read our arguments (it would take --display N for an
    // X display name).
    int argc = 1;
    char* argv[] = {program, nullptr};
    QGuiApplication app(argc, argv);
    const std::unique_ptr<ScreenGrabber> grabber = ScreenGrabber::forHost();
    Screenshot::Picture picture = Screenshot::take(*grabber, options);
    return {std::move(picture.image), picture.error};
}

}  // namespace

int run(char* program, SingleInstance& instance, const CommandLine& line) {
    Picture picture;
    if (!line.textFile.isEmpty()) {
        picture.image = QImage(line.textFile);
        if (picture.image.isNull())
            picture.error =
                L10n::t(QStringLiteral("No se puede leer la imagen %@")).replace(QStringLiteral("%@"), line.textFile);
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(line.screenshot.delaySeconds));
        picture = fromScreen(program, instance, line.screenshot);
    }
    if (picture.image.isNull()) return failed(picture.error);

    const TextReader::Reading reading =
        TextReader::read(picture.image, assumedScale, TextLanguages::forInterface(L10n::lang()));
    if (reading.error) return failed(L10n::t(QStringLiteral("Faltan los datos de idioma para leer el texto")));
    if (reading.text.isEmpty()) return failed(L10n::t(QStringLiteral("No se encontró texto")));
    std::fputs((reading.text + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace TextCommand
