#pragma once

#include "app/CommandLine.h"
#include "capture/DesktopPicture.h"
#include "encoding/ImageFormat.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class ScreenGrabber;

// `glimmerly --screenshot`: a picture of the whole desktop, one display or the last region, taken
// without the editor. The agent takes it when one runs (its windows are then kept out of the
// picture); a launch without an agent takes it itself.
namespace Screenshot {

struct Picture {
    QImage image;   // null when it failed
    QString error;  // one line for the user, in the interface language
};

// Grabs what the options ask for (the delay is the caller's).
Picture take(ScreenGrabber& grabber, const CommandLine::Screenshot& options);

// The same before it is encoded: one picture (or the failure), or the whole desktop as its
// displays, which a PNG is encoded from without the picture that joins them (joining costs more
// than encoding). Its pictures may outlive the grabber.
struct Shot {
    Shot(Picture picture) : picture(std::move(picture)) {}
    Shot(DesktopPicture::Layout desktop) : desktop(std::move(desktop)) {}
    Picture picture;  // null with no error: the desktop is the shot
    DesktopPicture::Layout desktop;
};
Shot grab(ScreenGrabber& grabber, const CommandLine::Screenshot& options);

struct File {
    QByteArray bytes;  // empty when it failed
    QString error;     // one line for the user, in the interface language
};
// The shot as a file in the format, or its failure.
File encode(const Shot& shot, ImageFormat::Format format);

// The request a launch hands to the agent, and its reading there (ScreenshotRequest.cpp). Delay
// and output stay with the launch; only what to picture, in which format, and whether to put it on
// the clipboard travel, as "screenshot {JSON}".
QByteArray request(const CommandLine::Screenshot& options);
bool isRequest(const QByteArray& command);
// Any process of the user may write to the agent's socket: a request is checked like a command
// line, and what the command line would refuse is refused with its words.
struct Reading {
    CommandLine::Screenshot options;
    std::optional<QString> problem;  // one line for the user, in the interface language
};
Reading fromRequest(const QByteArray& command);

// The agent's answer: "ok N\n" and the N bytes of the file in the asked format (none for the
// clipboard), or "error TEXT\n".
QByteArray answer(const QByteArray& png);
QByteArray failure(const QString& error);
struct Answer {
    bool ok = false;
    QByteArray png;
    QString error;
};
// Nothing when the bytes are not a whole answer.
std::optional<Answer> readAnswer(const QByteArray& bytes);

// Writes the file's bytes to the path ("-" is standard output) as a shell's "> PATH" would, except that a
// regular file is replaced only once the whole picture is written (see FileWriter::replace); the
// reason when it cannot.
std::optional<QString> deliver(const QByteArray& png, const QString& path);

}  // namespace Screenshot
