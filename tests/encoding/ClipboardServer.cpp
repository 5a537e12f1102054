// A process that copies one test picture to the X clipboard and serves it, as the agent does after
// a copy, until it is ended: "EncodingClipboardServer WIDTH HEIGHT translucent|opaque". It prints
// "ready" once the clipboard holds the picture, or "failed".
#include "Images.h"
#include "encoding/ClipboardImage.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    const QImage picture = testPicture(args[1].toInt(), args[2].toInt(), QImage::Format_ARGB32_Premultiplied,
                                       args[3] == QLatin1String("translucent"));
    const bool ok = putOnClipboard(ClipboardImage::of(picture));
    std::puts(ok ? "ready" : "failed");
    std::fflush(stdout);
    return ok ? app.exec() : 1;
}
