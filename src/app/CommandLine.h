#pragma once

#include "encoding/ImageFormat.h"

#include <QString>
#include <QStringList>

#include <optional>

// What one launch of glimmerly is asked to do.
struct CommandLine {
    enum class Request {
        run,       // become the agent, or open the settings of the one that already runs
        capture,   // capture in the running agent, starting it first when none runs
        settings,  // open the settings of the running agent, starting it first when none runs
        quit,      // end the running agent
        help,
        version,     // print "Glimmerly X.Y.Z"
        screenshot,  // a picture straight to a file, standard output or the clipboard, no editor
        text,        // the text in a picture of the screen (or in a picture file) on standard output
    };

    // --screenshot PATH | --screenshot --clipboard, with --display N, --region last, --delay S, and
    // --format F for standard output.
    struct Screenshot {
        QString path;  // "-" is standard output; empty with toClipboard
        // A file's comes from its extension, standard output's from --format (PNG without one); the
        // clipboard always gets PNG and TIFF.
        ImageFormat::Format format = ImageFormat::Format::png;
        bool formatNamed = false;  // --format was given
        bool toClipboard = false;
        std::optional<int> display;  // 0 is the primary, then Qt's order of screens
        bool lastRegion = false;     // the selection the editor last copied, saved or printed
        double delaySeconds = 0;     // also the wait of Request::capture, the one option it takes
    };

    // The developer modes: a demonstration on a picture, the halo and snapping test on a picture,
    // and a self-test on the real screens. Each writes PNG files into a folder, prints short lines
    // and ends; it runs on its own, beside any agent: no tray, no hot key, no handshake.
    enum class Mode {
        none,
        demo,      // "--demo IMAGE FOLDER"
        haloTest,  // "--prueba-halo IMAGE FOLDER"
        selfTest,  // "--selftest FOLDER"
    };

    Request request = Request::run;
    Mode mode = Mode::none;
    bool developer = false;  // mode is not none
    QStringList values;      // the mode's own arguments: the picture and the folder, or the folder
    Screenshot screenshot;   // with Request::screenshot, and what to picture with Request::text
    QString textFile;        // --text --file PICTURE: the picture on disk instead of the screen
    // The offending argument of an unusable command line: an unknown one (an empty one too), one
    // that cannot go with the others, or a developer flag without its arguments (then `incomplete`).
    std::optional<QString> error;
    bool incomplete = false;
    std::optional<QString> invalid;  // or, for a known option with an unusable value, why (one line)

    // The arguments without the program name.
    static CommandLine parse(const QStringList& arguments);
    // Why screenshot options cannot be used, in the words of the command line; shared with the
    // agent's reading of a request from another launch, which must refuse what the command line does.
    static std::optional<double> delayFrom(const QString& text);  // --delay's seconds; nothing when unusable
    static QString delayProblem();
    static QString displayProblem();
    static QString regionProblem();
    static QString formatProblem();
    static std::optional<QString> screenshotConflict(const Screenshot& shot);
    static QString unknownOption(const QString& argument);
    static QString usage();
    // The lines of --text, empty in a build without text recognition.
    static QString textUsage();
    static std::optional<QString> textConflict(const CommandLine& line, const QString& shapingOption);
    // "Glimmerly 1.2.3", the version this program was built as.
    static QString versionText();
};
