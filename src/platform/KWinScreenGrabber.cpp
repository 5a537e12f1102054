#include "platform/KWinScreenGrabber.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString screenshotPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString screenshotInterface = QStringLiteral("org.kde.KWin.ScreenShot2");

QString prefixed(const QString& message) { return QStringLiteral("KWin ScreenShot2: ") + message; }

QString errorOf(const QDBusMessage& reply) { return reply.errorName() + QStringLiteral(": ") + reply.errorMessage(); }

// A pipe whose write end travels to KWin in a request; ours is closed once the request is out.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        readEnd = ends[0];
        writeEnd = ends[1];
    }
    ~Pipe() {
        if (readEnd >= 0) ::close(readEnd);
        closeWriteEnd();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeWriteEnd() {
        if (writeEnd >= 0) ::close(writeEnd);
        writeEnd = -1;
    }
};

// One request in flight: its pipe, the picture's bytes once read, and the reply to come.
struct Request {
    Pipe pipe;
    QByteArray bytes;
    QString readError;
    QDBusPendingCall reply{QDBusPendingCall::fromCompletedCall(QDBusMessage())};
};

QVariantMap resultsOf(const QDBusMessage& reply) {
    const QVariant first = reply.arguments().value(0);
    if (first.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(first.value<QDBusArgument>());
    return first.toMap();
}

// Reads `wanted` bytes from the pipe, or fails when they have not come by the deadline or the pipe
// ends before (KWin closed its end early).
QString readPicture(Request& r, qsizetype wanted, const QElapsedTimer& clock, int timeoutMs) {
    r.bytes.resize(wanted);
    qsizetype have = 0;
    while (have < wanted) {
        const ssize_t got = ::read(r.pipe.readEnd, r.bytes.data() + have, size_t(wanted - have));
        if (got > 0) {
            have += got;
            continue;
        }
        if (got == 0) return QStringLiteral("the picture ended after %1 of %2 bytes").arg(have).arg(wanted);
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return QString::fromLocal8Bit(std::strerror(errno));
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0) return QStringLiteral("no whole picture within %1 ms").arg(timeoutMs);
        pollfd waiting{r.pipe.readEnd, POLLIN, 0};
        if (poll(&waiting, 1, left) < 0 && errno != EINTR) return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

// The picture of one answered request as an opaque Format_RGB32 image, or the reason it is none.
// KWin answers when it has taken the picture and writes it into the pipe meanwhile, from a thread
// of its own: the reply tells how many bytes to read.
GrabResult pictureOf(Request& r, const QElapsedTimer& clock, int timeoutMs) {
    if (!r.readError.isEmpty()) return {{}, r.readError, GrabFailure::failed};
    r.reply.waitForFinished();
    const QDBusMessage reply = r.reply.reply();
    // The pending call keeps the sent request, and with it a copy of the pipe's write end in this
    // process: while that lives, a pipe that KWin closes halfway never reads as ended.
    r.reply = QDBusPendingCall::fromCompletedCall(reply);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const bool refused = reply.errorName().endsWith(QLatin1String(".NoAuthorized"));
        return {{}, errorOf(reply), refused ? GrabFailure::denied : GrabFailure::failed};
    }
    const QVariantMap results = resultsOf(reply);
    const QString type = results.value(QStringLiteral("type")).toString();
    if (!type.isEmpty() && type != QLatin1String("raw"))
        return {{}, QStringLiteral("a picture of type \"%1\"").arg(type), GrabFailure::failed};
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(results.value(QStringLiteral("format")).toInt());
    if (width <= 0 || height <= 0 || stride < width * 4 || height > (1 << 16) || stride > (1 << 20))
        return {{},
                QStringLiteral("a picture of %1x%2, stride %3").arg(width).arg(height).arg(stride),
                GrabFailure::failed};
    const QString unread = readPicture(r, qsizetype(stride) * height, clock, timeoutMs);
    if (!unread.isEmpty()) return {{}, unread, GrabFailure::failed};
    // The image keeps the bytes read: a 4K output is 33 MB that is not copied again.
    auto* held = new QByteArray(std::move(r.bytes));
    QImage image(
        reinterpret_cast<uchar*>(held->data()), width, height, stride, format,
        [](void* bytes) { delete static_cast<QByteArray*>(bytes); }, held);
    switch (format) {
    case QImage::Format_RGB32:
        break;
    // An output's picture is opaque: premultiplied or not, its pixels are those of Format_RGB32.
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        image.reinterpretAsFormat(QImage::Format_RGB32);
        break;
    default:
        image = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
    if (image.isNull())
        return {{}, QStringLiteral("the picture's format %1 is unknown").arg(int(format)), GrabFailure::failed};
    return {image, {}, GrabFailure::none};
}

std::unique_ptr<Request> send(const QString& member, const QVariantList& leading, int timeoutMs) {
    auto r = std::make_unique<Request>();
    if (r->pipe.readEnd < 0) {
        r->readError = QString::fromLocal8Bit(std::strerror(errno));
        return r;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kwinService, screenshotPath, screenshotInterface, member);
    QVariantList args = leading;
    args << QVariantMap{{QStringLiteral("native-resolution"), true}, {QStringLiteral("include-cursor"), false}};
    args << QVariant::fromValue(QDBusUnixFileDescriptor(r->pipe.writeEnd));
    call.setArguments(args);
    r->reply = QDBusConnection::sessionBus().asyncCall(call, timeoutMs);
    // The message holds its own copy of the descriptor, and the call has been sent.
    r->pipe.closeWriteEnd();
    return r;
}

}  // namespace

std::unique_ptr<KWinScreenGrabber> KWinScreenGrabber::connect(QString* problem) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *problem = prefixed(QStringLiteral("no D-Bus session bus"));
        return nullptr;
    }
    if (!bus.interface()->isServiceRegistered(kwinService)) {
        *problem = prefixed(QStringLiteral("the session has no KWin"));
        return nullptr;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        kwinService, screenshotPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << screenshotInterface << QStringLiteral("Version");
    const QDBusMessage version = bus.call(ask, QDBus::Block, 5000);
    if (version.type() != QDBusMessage::ReplyMessage) {
        *problem = prefixed(QStringLiteral("KWin offers no ScreenShot2 (%1)").arg(errorOf(version)));
        return nullptr;
    }
    // Whether KWin trusts this program shows only in an answer: one pixel is asked for.
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<Request> probe = send(QStringLiteral("CaptureArea"), {0, 0, 1u, 1u}, 5000);
    const GrabResult one = pictureOf(*probe, clock, 5000);
    if (!one.ok()) {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        *problem = prefixed(one.failure == GrabFailure::denied
                                ? QStringLiteral("KWin does not trust %1 (%2); it needs an installed desktop file "
                                                 "with Exec=%1 and "
                                                 "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2, "
                                                 "in place before KWin started")
                                      .arg(exe, one.error)
                                : QStringLiteral("a test picture failed (%1)").arg(one.error));
        return nullptr;
    }
    return std::make_unique<KWinScreenGrabber>();
}

GrabScreensResult KWinScreenGrabber::grabScreens(const std::vector<GrabScreen>& screens) {
    // Every output is asked for at once; KWin takes them from the same composited frame.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<Request>> requests;
    requests.reserve(screens.size());
    for (const GrabScreen& screen : screens)
        requests.push_back(send(QStringLiteral("CaptureScreen"), {screen.name}, timeoutMs));
    GrabScreensResult result;
    for (size_t i = 0; i < screens.size(); ++i) {
        GrabResult one = pictureOf(*requests[i], clock, timeoutMs);
        if (!one.ok())
            return {{}, QStringLiteral("%1 (%2): %3").arg(screens[i].name, method(), one.error), one.failure};
        result.images.push_back(std::move(one.image));
    }
    return result;
}
