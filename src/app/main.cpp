// The entry point: parses the command line, hands a request to the agent that already runs, or
// becomes the agent.
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/DelayedCapture.h"
#include "app/Screenshot.h"
#include "app/TextCommand.h"
#include "l10n/L10n.h"
#include "platform/FreedMemory.h"
#include "platform/Instance.h"
#include "platform/QuitSignals.h"
#include "platform/ScreenGrabber.h"
#include "text/TextReader.h"
#include "text/TextThreads.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSvgRenderer>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

// The built-in icon drawn once at the two sizes window managers ask for most, which they scale for
// the others: a theme's icon or an SVG one would be looked up and drawn again, at every size, for
// each window the agent makes (the overlays too), and kept in memory while the agent idles.
QIcon windowIcon() {
    QSvgRenderer svg(QStringLiteral(":/glimmerly/app.svg"));
    QIcon icon;
    for (const int side : {32, 64}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void say(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QStringList argumentsOf(int argc, char** argv) {
    QStringList list;
    for (int i = 1; i < argc; ++i) list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

// Qt's own dialogs (the save and print dialogs, the buttons of alerts) speak the interface language
// too, from the translations Qt ships; without them they would stay English.
void installQtTranslations(QApplication& app) {
    // Our Portuguese is Brazilian, and so is the only Portuguese translation Qt ships.
    const QString language = L10n::lang() == Lang::pt ? QStringLiteral("pt_BR") : L10n::code(L10n::lang());
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// An agent grabs, encodes and answers within a second or two even at 5K; this also covers a moment
// for its windows to be hidden.
constexpr int screenshotAnswerMs = 30000;

// One line on standard error and status 1 for a screenshot that could not be had or written.
int screenshotFailed(const QString& why) {
    say(stderr, QStringLiteral("glimmerly: ") + why + u'\n');
    return 1;
}

// The answer of an agent to --screenshot: the picture delivered where the command line asked.
int deliverAnswer(const Screenshot::Answer& answer, const CommandLine::Screenshot& options) {
    if (!answer.ok) return screenshotFailed(answer.error);
    if (options.toClipboard) return 0;
    if (const std::optional<QString> why = Screenshot::deliver(answer.png, options.path)) return screenshotFailed(*why);
    return 0;
}

// --screenshot with no agent running, to a file or standard output: this launch grabs and writes.
int screenshotAlone(char* program, const CommandLine::Screenshot& options) {
    // Qt must not read our arguments: it would take --display N for an X display name.
    int argc = 1;
    char* argv[] = {program, nullptr};
    QGuiApplication app(argc, argv);
    // The grabber ends before the pictures it made (declared after them): let go of while it
    // lives, they would have it make buffers ready for a next grab that this launch never makes,
    // and its end wait for them.
    std::optional<Screenshot::Shot> shot;
    const std::unique_ptr<ScreenGrabber> grabber = ScreenGrabber::forHost();
    shot = Screenshot::grab(*grabber, options);
    const Screenshot::File file = Screenshot::encode(*shot, options.format);
    if (file.bytes.isEmpty()) return screenshotFailed(file.error);
    return deliverAnswer({true, file.bytes, {}}, options);
}

// Starts the agent detached (it outlives this launch) and hands it the request once it listens.
int screenshotThroughNewAgent(char* program, SingleInstance& instance, const CommandLine::Screenshot& options) {
    int argc = 1;
    char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
        return screenshotFailed(L10n::t(QStringLiteral("No se pudo iniciar Glimmerly.")));
    for (int tries = 0; tries < 100; ++tries) {
        if (instance.send("hello", 200)) {
            const std::optional<QByteArray> bytes = instance.request(Screenshot::request(options), screenshotAnswerMs);
            const std::optional<Screenshot::Answer> answer = bytes ? Screenshot::readAnswer(*bytes) : std::nullopt;
            if (!answer) break;
            return deliverAnswer(*answer, options);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return screenshotFailed(L10n::t(QStringLiteral("Glimmerly no respondió a tiempo.")));
}

QString notAnswering() {
    return L10n::t(
               QStringLiteral("Glimmerly ya se está ejecutando pero no responde. Prueba de nuevo en unos segundos."))
           + u'\n';
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments = argumentsOf(argc, argv);
    const CommandLine line = CommandLine::parse(arguments);
    if (line.error) {
        const QString text =
            line.incomplete
                ? L10n::t(QStringLiteral("Faltan argumentos para %@")).replace(QStringLiteral("%@"), *line.error)
                : CommandLine::unknownOption(*line.error);
        say(stderr, QStringLiteral("glimmerly: ") + text + u'\n' + CommandLine::usage());
        return 2;
    }
    if (line.invalid) {
        say(stderr, QStringLiteral("glimmerly: ") + *line.invalid + u'\n');
        return 2;
    }
    // A picture is no text for a terminal: it would only garble the screen.
    if (line.request == CommandLine::Request::screenshot && line.screenshot.path == QLatin1String("-")
        && isatty(STDOUT_FILENO)) {
        say(stderr, QStringLiteral("glimmerly: ")
                        + L10n::t(QStringLiteral("--screenshot - escribe la imagen en la salida estándar: redirígela a "
                                                 "un archivo o a otro programa (glimmerly --screenshot - > "
                                                 "captura.png)"))
                        + u'\n');
        return 2;
    }
    if (line.request == CommandLine::Request::help) {
        say(stdout, CommandLine::usage());
        return 0;
    }
    if (line.request == CommandLine::Request::version) {
        say(stdout, CommandLine::versionText() + u'\n');
        return 0;
    }

    // A later launch only talks to the agent (no application object, so it is quick). The
    // developer modes run on their own, beside any agent.
    const std::unique_ptr<SingleInstance> instance = SingleInstance::forHost();
    if (line.request == CommandLine::Request::screenshot && !line.developer) {
        const CommandLine::Screenshot& options = line.screenshot;
        std::this_thread::sleep_for(std::chrono::duration<double>(options.delaySeconds));
        // Through the running agent: one grab path, one clipboard owner, its windows kept out.
        if (const std::optional<QByteArray> bytes =
                instance->request(Screenshot::request(options), screenshotAnswerMs)) {
            if (const std::optional<Screenshot::Answer> answer = Screenshot::readAnswer(*bytes))
                return deliverAnswer(*answer, options);
            return screenshotFailed(L10n::t(QStringLiteral("Glimmerly no respondió a tiempo.")));
        }
        if (!options.toClipboard) return screenshotAlone(argv[0], options);
        // A clipboard must be served after this command ends: an agent is started for it.
        return screenshotThroughNewAgent(argv[0], *instance, options);
    }
    if (line.request == CommandLine::Request::text) {
        TextThreads::limitToOneThread(argv);
        return TextCommand::run(argv[0], *instance, line);
    }
    // A capture after --delay waits in the agent, which counts it down in the tray and can cancel it.
    const double captureDelay = line.request == CommandLine::Request::capture ? line.screenshot.delaySeconds : 0;
    const QByteArray captureWord = captureDelay > 0 ? DelayedCapture::request(captureDelay) : QByteArray("capture");
    if (!line.developer) {
        // On a desktop without a tray the settings window is the only way into a running agent,
        // so a plain second launch opens it.
        const QByteArray word = line.request == CommandLine::Request::quit      ? QByteArray("quit")
                                : line.request == CommandLine::Request::capture ? captureWord
                                                                                : QByteArray("settings");
        const InstanceReply reply = instance->ask(word);
        if (reply == InstanceReply::silent) {
            // A stopped or swamped agent is still the agent: a second one would fight it for the
            // shortcut.
            say(stderr, notAnswering());
            return 1;
        }
        if (reply == InstanceReply::acknowledged) {
            if (line.request == CommandLine::Request::run)
                say(stdout, L10n::t(QStringLiteral("Glimmerly ya se está ejecutando.")) + u'\n');
            return 0;
        }
        if (line.request == CommandLine::Request::quit) {
            say(stderr, L10n::t(QStringLiteral("Glimmerly no se está ejecutando.")) + u'\n');
            return 1;
        }
        // No agent yet: this launch becomes it (and captures once it is up when asked to).
    }

    // This launch becomes the agent (or runs a developer mode), whose editor may read text.
    if (TextReader::available()) TextThreads::limitToOneThread(argv);
    FreedMemory::fewHeaps();
    QApplication app(argc, argv);
    // Every pointer motion reaches the editor: Qt would otherwise merge the motions that queue up
    // while the agent is busy (on X11), and a free-hand stroke drawn then would lose the points
    // between them, cutting its corners.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication::setApplicationName(QStringLiteral("Glimmerly"));
    // Every window (dialogs, the settings window, the update offer) carries the program's icon.
    // The desktop file's name lets Wayland compositors and docks match the windows to the
    // installed entry.
    QApplication::setDesktopFileName(QStringLiteral("app.glimmerly.Glimmerly"));
    QApplication::setWindowIcon(windowIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    installQtTranslations(app);
    AppDelegate delegate(arguments);
    // A developer mode needs neither the tray nor the hot key nor the agent's socket: it writes its
    // files and ends.
    if (line.developer) return delegate.runDeveloperMode(line);

    const auto onCommand = [&delegate](const QByteArray& command) {
        if (command == "capture")
            delegate.captureFromCommand();
        else if (command == "settings")
            delegate.openSettingsFromCommand();
        else if (command == "quit")
            delegate.quit();
    };
    instance->setRequestHandler([&delegate](const QByteArray& command, SingleInstance::Reply reply) {
        if (DelayedCapture::isRequest(command)) {
            const std::optional<double> seconds = DelayedCapture::fromRequest(command);
            reply(seconds ? "ok\n" : "?\n");
            if (seconds)
                delegate.captureFromCommand(*seconds);
            else
                AppDelegate::log(QStringLiteral("orden capture rechazada: ") + CommandLine::delayProblem());
            return true;
        }
        if (!Screenshot::isRequest(command)) return false;
        const Screenshot::Reading reading = Screenshot::fromRequest(command);
        if (reading.problem) {
            AppDelegate::log(QStringLiteral("orden screenshot rechazada: ") + *reading.problem);
            reply(Screenshot::failure(*reading.problem));
        } else {
            delegate.screenshotFromCommand(reading.options, std::move(reply));
        }
        return true;
    });
    if (!line.developer && !instance->listen(onCommand)) {
        // Another launch won the race to become the agent: hand it this request instead.
        if (!instance->agentSilent()
            && instance->send(line.request == CommandLine::Request::capture ? captureWord : QByteArray("settings"))) {
            if (line.request == CommandLine::Request::run)
                say(stdout, L10n::t(QStringLiteral("Glimmerly ya se está ejecutando.")) + u'\n');
            return 0;
        }
        // Without the channel a launch would be one more agent that no later launch can reach.
        AppDelegate::log(QStringLiteral("sin instancia única: ") + instance->error());
        if (instance->agentSilent())
            say(stderr, notAnswering());
        else
            say(stderr, L10n::t(QStringLiteral("Glimmerly no puede abrir su canal con otras ejecuciones: %@"))
                                .replace(QStringLiteral("%@"), instance->error())
                            + u'\n');
        return 1;
    }

    // The system's requests to end (a logout, kill, Ctrl+C) take the road of --quit: the capture on
    // screen closes and the agent ends with status 0.
    if (const std::optional<QString> why = QuitSignals::watch([&onCommand](const QString& name) {
            AppDelegate::log(QStringLiteral("señal ") + name);
            onCommand("quit");
        }))
        AppDelegate::log(QStringLiteral("señales sin vigilar: ") + *why);
    delegate.applicationDidFinishLaunching();
    if (line.request == CommandLine::Request::capture)
        QTimer::singleShot(0, &delegate, [&delegate, captureDelay] { delegate.captureFromCommand(captureDelay); });
    else if (line.request == CommandLine::Request::settings)
        QTimer::singleShot(0, &delegate, &AppDelegate::openSettingsFromCommand);

    return app.exec();
}
