// A STAND-IN for KWin's screenshot service, for the tests only: it owns org.kde.KWin on a private
// session bus and serves /org/kde/KWin/ScreenShot2 as KWin 5.27 does (the Version property;
// CaptureScreen(s name, a{sv} options, h pipe) and CaptureArea(i x, i y, u width, u height, a{sv},
// h pipe), each answered with the picture's layout while its raw pixels go into the pipe). A real
// KWin cannot be made to misbehave; this one misbehaves as told by its first argument:
//   whole      every picture answered and written whole;
//   silent     CaptureScreen never answered (its pipe kept open);
//   unwritten  CaptureScreen answered, its pipe kept open and nothing written;
//   short      CaptureScreen answered, half its bytes written, then its pipe closed;
//   refused    every request refused, as KWin refuses a program it does not trust.
// CaptureArea (the one-pixel question a grabber asks first) is refused too, and with --probe-too
// misbehaves as CaptureScreen does.
// A screen named WIDTHxHEIGHT has that many pixels; one of another name 1920x1080. Pixel (x, y) of a screen
// is standInPixel(x, y, width), the tests' own copy of which checks what they read.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#include <vector>

namespace {

const QString screenshotPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString screenshotInterface = QStringLiteral("org.kde.KWin.ScreenShot2");

QRgb standInPixel(int x, int y, int width) { return qRgb(x & 255, y & 255, ((x * 7) ^ (y * 3) ^ width) & 255); }

QImage pictureOf(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) line[x] = standInPixel(x, y, size.width());
    }
    return image;
}

// Writes `count` bytes of the picture into the pipe, from a thread of its own as KWin does (a
// picture is larger than a pipe holds), then closes it.
void writeInto(int fd, const QImage& image, qsizetype count) {
    std::thread([fd, image, count] {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const auto* bytes = reinterpret_cast<const char*>(image.constBits());
        qsizetype done = 0;
        while (done < count) {
            const ssize_t wrote = ::write(fd, bytes + done, size_t(count - done));
            if (wrote <= 0) break;
            done += wrote;
        }
        ::close(fd);
    }).detach();
}

class ScreenShot2 : public QDBusVirtualObject {
public:
    ScreenShot2(QDBusConnection bus, QString mode, bool probeToo)
        : bus(std::move(bus)), mode(std::move(mode)), probeToo(probeToo) {}

    QString introspect(const QString& path) const override {
        if (path != screenshotPath) return {};
        return QStringLiteral("<interface name=\"org.kde.KWin.ScreenShot2\">"
                              "<property name=\"Version\" type=\"u\" access=\"read\"/>"
                              "<method name=\"CaptureScreen\"><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"h\" direction=\"in\"/>"
                              "<arg type=\"a{sv}\" direction=\"out\"/></method>"
                              "<method name=\"CaptureArea\"><arg type=\"i\" direction=\"in\"/>"
                              "<arg type=\"i\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
                              "<arg type=\"u\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
                              "<arg type=\"h\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
                              "</interface>");
    }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        const QList<QVariant> args = m.arguments();
        if (m.interface() == QStringLiteral("org.freedesktop.DBus.Properties") && m.member() == QStringLiteral("Get")) {
            if (args.value(0).toString() != screenshotInterface
                || args.value(1).toString() != QStringLiteral("Version"))
                return error(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                             QStringLiteral("no such property"));
            bus.send(m.createReply(QVariant::fromValue(QDBusVariant(uint(4)))));
            return true;
        }
        if (m.interface() != screenshotInterface) return false;
        QSize size;
        QString how = mode;
        if (m.member() == QStringLiteral("CaptureScreen") && m.signature() == QStringLiteral("sa{sv}h")) {
            const QRegularExpressionMatch named =
                QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.value(0).toString());
            size = named.hasMatch() ? QSize(named.captured(1).toInt(), named.captured(2).toInt()) : QSize(1920, 1080);
        } else if (m.member() == QStringLiteral("CaptureArea") && m.signature() == QStringLiteral("iiuua{sv}h")) {
            size = QSize(int(args.value(2).toUInt()), int(args.value(3).toUInt()));
            if (!probeToo && how != QStringLiteral("refused")) how = QStringLiteral("whole");
        } else {
            return error(m, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), m.member());
        }
        if (how == QStringLiteral("refused"))
            return error(m, QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized"),
                         QStringLiteral("The process is not authorized to take a screenshot"));
        // The pipe's write end, ours to keep or close.
        const int fd = ::dup(args.value(args.size() - 1).value<QDBusUnixFileDescriptor>().fileDescriptor());
        if (how == QStringLiteral("silent")) {
            m.setDelayedReply(true);
            held.push_back({m, fd});
            return true;
        }
        const QImage image = pictureOf(size);
        const QVariantMap results{{QStringLiteral("type"), QStringLiteral("raw")},
                                  {QStringLiteral("width"), uint(size.width())},
                                  {QStringLiteral("height"), uint(size.height())},
                                  {QStringLiteral("stride"), uint(image.bytesPerLine())},
                                  {QStringLiteral("format"), uint(image.format())}};
        bus.send(m.createReply(QVariant(results)));
        if (how == QStringLiteral("unwritten")) {
            held.push_back({m, fd});
        } else {
            writeInto(fd, image, how == QStringLiteral("short") ? image.sizeInBytes() / 2 : image.sizeInBytes());
        }
        return true;
    }

private:
    bool error(const QDBusMessage& m, const QString& name, const QString& text) {
        bus.send(m.createErrorReply(name, text));
        return true;
    }

    struct Held {
        QDBusMessage request;
        int fd;
    };
    QDBusConnection bus;
    QString mode;
    bool probeToo;
    std::vector<Held> held;  // requests left unanswered or unwritten, for as long as this runs
};

}  // namespace

int main(int argc, char** argv) {
    // A grabber that has given up closes its pipes while pictures are still being written into
    // them: like KWin, the stand-in lives on.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (!QStringList{"whole", "silent", "unwritten", "short", "refused"}.contains(mode)) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ScreenShot2 service(bus, mode, args.contains(QStringLiteral("--probe-too")));
    if (!bus.registerVirtualObject(screenshotPath, &service)) return 1;
    if (!bus.registerService(QStringLiteral("org.kde.KWin"))) return 1;
    return app.exec();
}
