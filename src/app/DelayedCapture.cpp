#include "app/DelayedCapture.h"

#include "app/CommandLine.h"
#include "l10n/L10n.h"

#include <algorithm>
#include <cmath>

namespace {

const QByteArray requestWord = "capture ";

}  // namespace

DelayedCapture::DelayedCapture(QObject* parent) : QObject(parent) {
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which would capture before the time the user chose.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &DelayedCapture::tick);
}

void DelayedCapture::start(double seconds) {
    deadline = QDeadlineTimer(std::chrono::nanoseconds(std::llround(seconds * 1e9)), Qt::PreciseTimer);
    shown = -1;
    tick();
}

void DelayedCapture::cancel() {
    if (!waiting()) return;
    end();
}

void DelayedCapture::end() {
    timer.stop();
    shown = -1;
    if (onCount) onCount(std::nullopt);
}

// Each whole second left is counted when it begins, and the timer is set for the moment the next
// one does (or for the end); the capture comes only once the deadline has passed.
void DelayedCapture::tick() {
    const qint64 left = deadline.remainingTimeNSecs();
    if (left <= 0) {
        end();
        if (onTime) onTime();
        return;
    }
    const qint64 second = 1'000'000'000;
    const int seconds = int((left + second - 1) / second);
    if (seconds != shown) {
        shown = seconds;
        if (onCount) onCount(seconds);
    }
    const qint64 untilNext = left - qint64(seconds - 1) * second;
    // Rounded up to whole milliseconds, so that the timer never fires before the moment it waits for.
    timer.start(int(std::max<qint64>(1, (untilNext + 999'999) / 1'000'000)));
}

QString DelayedCapture::toolTip(int secondsLeft) {
    return L10n::t(QStringLiteral("Glimmerly: captura en %@ s"))
        .replace(QStringLiteral("%@"), QString::number(secondsLeft));
}

QByteArray DelayedCapture::request(double seconds) { return requestWord + QByteArray::number(seconds, 'g', 17); }

bool DelayedCapture::isRequest(const QByteArray& command) { return command.startsWith(requestWord); }

std::optional<double> DelayedCapture::fromRequest(const QByteArray& command) {
    if (!isRequest(command)) return std::nullopt;
    return CommandLine::delayFrom(QString::fromLatin1(command.mid(requestWord.size())));
}
