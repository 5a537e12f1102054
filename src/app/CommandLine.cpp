#include "app/CommandLine.h"

#include "l10n/L10n.h"

#include <algorithm>
#include <array>

namespace {

struct DeveloperFlag {
    QLatin1StringView name;
    int values;  // how many of the following arguments belong to it
};

constexpr std::array<DeveloperFlag, 3> developerFlags{{
    {QLatin1StringView("--demo"), 2},
    {QLatin1StringView("--selftest"), 1},
    {QLatin1StringView("--prueba-halo"), 2},
}};

struct RequestFlag {
    QLatin1StringView name;
    CommandLine::Request request;
};

constexpr std::array<RequestFlag, 5> requestFlags{{
    {QLatin1StringView("--capture"), CommandLine::Request::capture},
    {QLatin1StringView("--quit"), CommandLine::Request::quit},
    {QLatin1StringView("--help"), CommandLine::Request::help},
    {QLatin1StringView("-h"), CommandLine::Request::help},
    {QLatin1StringView("--version"), CommandLine::Request::version},
}};

}  // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const auto developer = std::find_if(developerFlags.begin(), developerFlags.end(),
                                            [&](const DeveloperFlag& f) { return argument == f.name; });
        if (developer != developerFlags.end()) {
            line.developer = true;
            // Its values are whatever follows, as far as there are arguments.
            i += std::min<qsizetype>(developer->values, arguments.size() - 1 - i);
            continue;
        }
        const auto request = std::find_if(requestFlags.begin(), requestFlags.end(),
                                          [&](const RequestFlag& f) { return argument == f.name; });
        if (request == requestFlags.end() || (line.request != Request::run && line.request != request->request)) {
            line.error = argument;
            return line;
        }
        line.request = request->request;
    }
    return line;
}

QString CommandLine::usage() {
    return L10n::t(QStringLiteral("Uso: glimmerly [--capture | --quit]")) + u'\n' + QStringLiteral("  --capture  ")
           + L10n::t(QStringLiteral("captura todas las pantallas (y abre Glimmerly si no está abierto)")) + u'\n'
           + QStringLiteral("  --quit     ") + L10n::t(QStringLiteral("cierra Glimmerly")) + u'\n'
           + QStringLiteral("  --version  ") + L10n::t(QStringLiteral("muestra la versión de Glimmerly")) + u'\n';
}

QString CommandLine::versionText() { return QStringLiteral("Glimmerly " GLIMMERLY_VERSION); }
