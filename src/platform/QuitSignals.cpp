#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace QuitSignals {

namespace {

constexpr std::array watched{SIGTERM, SIGINT, SIGHUP};

// A signal handler may do almost nothing: it writes the signal's number into a pipe, whose other
// end the main thread's event loop reads.
int pipeEnds[2] = {-1, -1};

void noteSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe drops the byte: requests enough are already waiting.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

QString nameOf(int number) {
    switch (number) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QString::number(number);
    }
}

}  // namespace

std::optional<QString> watch(std::function<void(const QString& name)> onQuit) {
    if (pipeEnds[0] >= 0) return QStringLiteral("the signals are already watched");
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onQuit = std::move(onQuit)] {
        unsigned char byte = 0;
        while (::read(pipeEnds[0], &byte, 1) == 1) onQuit(nameOf(byte));
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts the default back as the handler starts: the next one ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : watched)
        if (sigaction(number, &action, nullptr) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

}  // namespace QuitSignals
