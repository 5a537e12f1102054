#include "app/CommandLine.h"

#include "l10n/L10n.h"
#include "text/TextReader.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

struct DeveloperFlag {
    QLatin1StringView name;
    CommandLine::Mode mode;
    int values;  // how many of the following arguments belong to it
};

constexpr std::array<DeveloperFlag, 3> developerFlags{{
    {QLatin1StringView("--demo"), CommandLine::Mode::demo, 2},
    {QLatin1StringView("--selftest"), CommandLine::Mode::selfTest, 1},
    {QLatin1StringView("--prueba-halo"), CommandLine::Mode::haloTest, 2},
}};

struct RequestFlag {
    QLatin1StringView name;
    CommandLine::Request request;
};

constexpr std::array<RequestFlag, 7> requestFlags{{
    {QLatin1StringView("--screenshot"), CommandLine::Request::screenshot},
    {QLatin1StringView("--capture"), CommandLine::Request::capture},
    {QLatin1StringView("--settings"), CommandLine::Request::settings},
    {QLatin1StringView("--quit"), CommandLine::Request::quit},
    {QLatin1StringView("--help"), CommandLine::Request::help},
    {QLatin1StringView("-h"), CommandLine::Request::help},
    {QLatin1StringView("--version"), CommandLine::Request::version},
}};

constexpr double maxDelaySeconds = 60;

// The options that shape a --screenshot (--delay also a --capture). Returns false when the argument
// is none of them; i moves past the values it takes. seen keeps the first of them, placing the first
// that is not --delay.
bool readScreenshotOption(const QStringList& arguments, qsizetype& i, CommandLine& line, QString& seen,
                          QString& placing) {
    const QString& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    CommandLine::Screenshot& shot = line.screenshot;
    if (argument == QLatin1String("--clipboard")) {
        shot.toClipboard = true;
    } else if (argument == QLatin1String("--display")) {
        bool ok = false;
        const int n = hasValue ? arguments[i + 1].toInt(&ok) : -1;
        if (!ok || n < 0) line.invalid = CommandLine::displayProblem();
        shot.display = n;
        i += hasValue ? 1 : 0;
    } else if (argument == QLatin1String("--region")) {
        if (!hasValue || arguments[i + 1] != QLatin1String("last")) line.invalid = CommandLine::regionProblem();
        shot.lastRegion = true;
        i += hasValue ? 1 : 0;
    } else if (argument == QLatin1String("--delay")) {
        const std::optional<double> seconds = hasValue ? CommandLine::delayFrom(arguments[i + 1]) : std::nullopt;
        if (!seconds) line.invalid = CommandLine::delayProblem();
        shot.delaySeconds = seconds.value_or(0);
        i += hasValue ? 1 : 0;
        if (seen.isEmpty()) seen = argument;
        return true;
    } else if (argument == QLatin1String("--format")) {
        const std::optional<ImageFormat::Format> format =
            hasValue ? ImageFormat::fromName(arguments[i + 1]) : std::nullopt;
        if (!format) line.invalid = CommandLine::formatProblem();
        shot.format = format.value_or(ImageFormat::Format::png);
        shot.formatNamed = true;
        i += hasValue ? 1 : 0;
    } else {
        return false;
    }
    if (seen.isEmpty()) seen = argument;
    if (placing.isEmpty()) placing = argument;
    return true;
}

// Qt's own options, which QApplication takes out of the arguments (some as "-name=value" too): they
// are Qt's to read, not ours to refuse. Qt also reads them with two dashes, but those are ours:
// "--display" is the display of --screenshot.
struct QtOption {
    QLatin1StringView name;
    int values;
};

constexpr std::array<QtOption, 23> qtOptions{{
    {QLatin1StringView("platform"), 1},
    {QLatin1StringView("platformpluginpath"), 1},
    {QLatin1StringView("platformtheme"), 1},
    {QLatin1StringView("plugin"), 1},
    {QLatin1StringView("qwindowgeometry"), 1},
    {QLatin1StringView("geometry"), 1},
    {QLatin1StringView("qwindowtitle"), 1},
    {QLatin1StringView("title"), 1},
    {QLatin1StringView("qwindowicon"), 1},
    {QLatin1StringView("icon"), 1},
    {QLatin1StringView("display"), 1},
    {QLatin1StringView("name"), 1},
    {QLatin1StringView("session"), 1},
    {QLatin1StringView("style"), 1},
    {QLatin1StringView("stylesheet"), 1},
    {QLatin1StringView("reverse"), 0},
    {QLatin1StringView("nograb"), 0},
    {QLatin1StringView("dograb"), 0},
    {QLatin1StringView("sync"), 0},
    {QLatin1StringView("widgetcount"), 0},
    {QLatin1StringView("testability"), 0},
    {QLatin1StringView("qmljsdebugger"), 0},
    {QLatin1StringView("visual"), 1},
}};

// How many of the following arguments a Qt option takes, or nothing when it is none of Qt's.
std::optional<int> qtOptionValues(const QString& argument) {
    if (!argument.startsWith(u'-') || argument.startsWith(QLatin1StringView("--")) || argument.size() < 2)
        return std::nullopt;
    QStringView name = QStringView(argument).mid(1);
    const qsizetype equals = name.indexOf(u'=');
    if (equals >= 0) name = name.left(equals);
    const auto option =
        std::find_if(qtOptions.begin(), qtOptions.end(), [&](const QtOption& o) { return name == o.name; });
    if (option == qtOptions.end()) return std::nullopt;
    return equals >= 0 ? 0 : option->values;
}

}  // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine line;
    QString shapingOption;  // the first option that only goes with --screenshot (or --text)
    QString placingOption;  // the first of them that does not go with --capture either
    QString fileOption;     // --file, which only goes with --text
    // A build without text recognition has no --text: it is an unknown option there.
    const bool readsText = TextReader::available();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (readsText && argument == QLatin1String("--text")) {
            if (line.developer || (line.request != Request::run && line.request != Request::text)) {
                line.error = argument;
                return line;
            }
            line.request = Request::text;
            continue;
        }
        if (readsText && argument == QLatin1String("--file")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                line.invalid = L10n::t(QStringLiteral("--file necesita una imagen"));
            else
                line.textFile = arguments[i + 1];
            fileOption = argument;
            i += i + 1 < arguments.size() ? 1 : 0;
            continue;
        }
        if (readScreenshotOption(arguments, i, line, shapingOption, placingOption)) continue;
        if (const std::optional<int> values = qtOptionValues(argument)) {
            i += std::min<qsizetype>(*values, arguments.size() - 1 - i);
            continue;
        }
        const auto developer = std::find_if(developerFlags.begin(), developerFlags.end(),
                                            [&](const DeveloperFlag& f) { return argument == f.name; });
        if (developer != developerFlags.end()) {
            // A developer mode runs alone, once, with exactly its own arguments.
            if (line.developer || line.request != Request::run) {
                line.error = argument;
                return line;
            }
            if (arguments.size() - 1 - i < developer->values) {
                line.error = argument;
                line.incomplete = true;
                return line;
            }
            line.developer = true;
            line.mode = developer->mode;
            line.values = arguments.mid(i + 1, developer->values);
            // Another developer flag is no picture or folder: two modes are never run together.
            for (const QString& value : std::as_const(line.values))
                if (std::any_of(developerFlags.begin(), developerFlags.end(),
                                [&](const DeveloperFlag& f) { return value == f.name; })) {
                    QString text = L10n::t(QStringLiteral("%@ y %@ no van juntos"));
                    for (const QString& flag : {argument, value}) text.replace(text.indexOf(u"%@"), 2, flag);
                    line.invalid = text;
                    return line;
                }
            i += developer->values;
            continue;
        }
        const auto request = std::find_if(requestFlags.begin(), requestFlags.end(),
                                          [&](const RequestFlag& f) { return argument == f.name; });
        // The file name of --screenshot may stand anywhere after it; "-" is standard output. An empty
        // argument names no file: it is refused like any unknown one.
        if (request == requestFlags.end() && line.request == Request::screenshot && line.screenshot.path.isEmpty()
            && !argument.isEmpty() && (argument == QLatin1String("-") || !argument.startsWith(u'-'))) {
            line.screenshot.path = argument;
            continue;
        }
        if (request == requestFlags.end() || line.developer
            || (line.request != Request::run && line.request != request->request)) {
            line.error = argument;
            return line;
        }
        line.request = request->request;
    }
    if (line.invalid) return line;
    if (line.request == Request::text) {
        line.invalid = textConflict(line, shapingOption);
        return line;
    }
    if (!fileOption.isEmpty()) {
        line.invalid = L10n::t(QStringLiteral("%@ solo va con --text")).replace(QStringLiteral("%@"), fileOption);
    } else if (line.request == Request::capture && !placingOption.isEmpty()) {
        line.invalid =
            L10n::t(QStringLiteral("%@ solo va con --screenshot")).replace(QStringLiteral("%@"), placingOption);
    } else if (shapingOption == QLatin1String("--delay") && line.request != Request::screenshot
               && line.request != Request::capture) {
        line.invalid = L10n::t(QStringLiteral("--delay solo va con --capture o --screenshot"));
    } else if (!shapingOption.isEmpty() && line.request != Request::screenshot && line.request != Request::capture) {
        line.invalid =
            L10n::t(QStringLiteral("%@ solo va con --screenshot")).replace(QStringLiteral("%@"), shapingOption);
    } else if (line.request == Request::screenshot) {
        Screenshot& shot = line.screenshot;
        if (shot.path.isEmpty() == !shot.toClipboard) {
            line.invalid = L10n::t(QStringLiteral("--screenshot necesita un archivo, - o --clipboard"));
        } else if (shot.formatNamed && shot.path != QLatin1String("-")) {
            // A file says its format by its extension; a second say could only contradict it.
            line.invalid = L10n::t(QStringLiteral("--format solo va con --screenshot -"));
        } else {
            const bool toFile = !shot.toClipboard && shot.path != QLatin1String("-");
            const std::optional<ImageFormat::Format> format =
                toFile ? ImageFormat::fromPath(shot.path) : std::optional(shot.format);
            shot.format = format.value_or(shot.format);
            if (!format) {
                // The message is one line whatever the name holds: line breaks in it show as spaces.
                QString shown = shot.path;
                for (QChar& c : shown)
                    if (c.category() == QChar::Other_Control) c = u' ';
                line.invalid = L10n::t(QStringLiteral("Extensión desconocida en %@: usa .png, .jpg, .jpeg o .webp"))
                                   .replace(QStringLiteral("%@"), shown);
            } else
                line.invalid = screenshotConflict(shot);
        }
    }
    return line;
}

// What --text cannot go with: the clipboard (the text is printed), and the screen's options beside
// a picture file.
std::optional<QString> CommandLine::textConflict(const CommandLine& line, const QString& shapingOption) {
    const Screenshot& shot = line.screenshot;
    if (shot.toClipboard)
        return L10n::t(QStringLiteral("%@ solo va con --screenshot"))
            .replace(QStringLiteral("%@"), QStringLiteral("--clipboard"));
    if (!line.textFile.isEmpty() && (shot.display || shot.lastRegion))
        return L10n::t(QStringLiteral("--file y %@ no van juntos")).replace(QStringLiteral("%@"), shapingOption);
    return screenshotConflict(shot);
}

// What --delay takes: seconds from 0 to 60 as a decimal number, fractions allowed; neither "nan" nor
// "inf" passes the range.
std::optional<double> CommandLine::delayFrom(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !(seconds >= 0 && seconds <= maxDelaySeconds)) return std::nullopt;
    return seconds;
}

QString CommandLine::delayProblem() { return L10n::t(QStringLiteral("--delay necesita segundos entre 0 y 60")); }

QString CommandLine::displayProblem() {
    return L10n::t(QStringLiteral("--display necesita un número de pantalla (0 es la principal)"));
}

QString CommandLine::regionProblem() { return L10n::t(QStringLiteral("--region solo admite last")); }

QString CommandLine::formatProblem() { return L10n::t(QStringLiteral("--format necesita png, jpg o webp")); }

std::optional<QString> CommandLine::screenshotConflict(const Screenshot& shot) {
    if (shot.display && shot.lastRegion) return L10n::t(QStringLiteral("--display y --region last no van juntos"));
    if (shot.toClipboard && shot.format != ImageFormat::Format::png)
        return L10n::t(QStringLiteral("--format solo va con --screenshot -"));
    return std::nullopt;
}

// An empty argument is shown as the two quotes that typed it, so that the line still names it.
QString CommandLine::unknownOption(const QString& argument) {
    return L10n::t(QStringLiteral("Opción desconocida: %@"))
        .replace(QStringLiteral("%@"), argument.isEmpty() ? QStringLiteral("\"\"") : argument);
}

QString CommandLine::usage() {
    return L10n::t(QStringLiteral("Uso: glimmerly [--capture | --settings | --quit]")) + u'\n'
           + QStringLiteral("  --capture [--delay S]\n             ")
           + L10n::t(QStringLiteral("captura todas las pantallas (y abre Glimmerly si no está abierto)")) + u'\n'
           + QStringLiteral("  --settings  ")
           + L10n::t(QStringLiteral("abre los ajustes (y abre Glimmerly si no está abierto)")) + u'\n'
           + QStringLiteral("  --quit      ") + L10n::t(QStringLiteral("cierra Glimmerly")) + u'\n'
           + QStringLiteral("  --version   ") + L10n::t(QStringLiteral("muestra la versión de Glimmerly")) + u'\n'
           + QStringLiteral("  --screenshot FILE|- [--display N | --region last] [--delay S]\n")
           + QStringLiteral("  --screenshot - --format png|jpg|webp [...]\n")
           + QStringLiteral("  --screenshot --clipboard [--display N | --region last] [--delay S]\n             ")
           + L10n::t(QStringLiteral("guarda una imagen del escritorio, de una pantalla o de la última región sin abrir "
                                    "el editor: PNG, JPEG o WebP según la extensión del archivo (- es la salida "
                                    "estándar, PNG si --format no dice otro)"))
           + u'\n' + textUsage();
}

QString CommandLine::textUsage() {
    if (!TextReader::available()) return {};
    return QStringLiteral("  --text [--display N | --region last] [--delay S]\n  --text --file PNG\n             ")
           + L10n::t(QStringLiteral("escribe el texto del escritorio, de una pantalla, de la última región o de una "
                                    "imagen en la salida estándar"))
           + u'\n';
}

QString CommandLine::versionText() { return QStringLiteral("Glimmerly " GLIMMERLY_VERSION); }
