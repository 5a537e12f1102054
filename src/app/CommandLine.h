#pragma once

#include <QString>
#include <QStringList>

// What one launch of glimmerly is asked to do.
struct CommandLine {
    enum class Request {
        run,      // become the agent, or tell that one already runs
        capture,  // capture in the running agent, starting it first when none runs
        quit,     // end the running agent
        help,
        version,  // print "Glimmerly X.Y.Z"
    };

    Request request = Request::run;
    // "--demo", "--prueba-halo" or "--selftest" appears among the arguments (even without its own
    // arguments): no hot key, no automatic update check, no single-instance handshake.
    bool developer = false;
    QString error;  // the offending argument of an unusable command line

    // The arguments without the program name.
    static CommandLine parse(const QStringList& arguments);
    static QString usage();
    // "Glimmerly 1.2.3", the version this program was built as.
    static QString versionText();
};
