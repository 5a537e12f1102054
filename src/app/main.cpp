// The entry point: parses the command line, hands a request to the agent that already runs, or
// becomes the agent.
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "l10n/L10n.h"
#include "platform/Instance.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments = argumentsOf(argc, argv);
    const CommandLine line = CommandLine::parse(arguments);
    if (!line.error.isEmpty()) {
        say(stderr, L10n::t(QStringLiteral("Opción desconocida: %@")).replace(QStringLiteral("%@"), line.error) + u'\n'
                        + CommandLine::usage());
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
    if (!line.developer) {
        switch (line.request) {
        case CommandLine::Request::quit:
            if (instance->send("quit")) return 0;
            say(stderr, L10n::t(QStringLiteral("Glimmerly no se está ejecutando.")) + u'\n');
            return 1;
        case CommandLine::Request::capture:
            if (instance->send("capture")) return 0;
            break;  // no agent yet: this launch becomes it and captures once it is up
        default:
            if (instance->send("hello")) {
                say(stdout, L10n::t(QStringLiteral("Glimmerly ya se está ejecutando.")) + u'\n');
                return 0;
            }
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmerly"));
    QApplication::setQuitOnLastWindowClosed(false);
    installQtTranslations(app);
    AppDelegate delegate(arguments);

    const auto onCommand = [&delegate](const QByteArray& command) {
        if (command == "capture")
            delegate.captureFromCommand();
        else if (command == "quit")
            QCoreApplication::quit();
    };
    if (!line.developer && !instance->listen(onCommand)) {
        // Another launch won the race to become the agent: hand it this request instead.
        if (instance->send(line.request == CommandLine::Request::capture ? "capture" : "hello")) {
            if (line.request == CommandLine::Request::run)
                say(stdout, L10n::t(QStringLiteral("Glimmerly ya se está ejecutando.")) + u'\n');
            return 0;
        }
        AppDelegate::log(QStringLiteral("sin instancia única: ") + instance->error());
    }

    delegate.applicationDidFinishLaunching();
    if (line.request == CommandLine::Request::capture)
        QTimer::singleShot(0, &delegate, &AppDelegate::captureFromCommand);
    return app.exec();
}
