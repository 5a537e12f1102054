#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>
#include <functional>

// One HTTP GET on the calling background thread, over a connection of its own that is closed as the
// call returns, whatever the server does. It fails when the server stays silent for silenceMs, when
// the deadline passes, when the task is asked to stop, when the header grows past what any server
// sends, and when the body grows past maxBytes. What the server sends waits in a small buffer until
// it is taken, so that a fast server cannot fill the memory.
namespace Fetch {

struct Limits {
    int silenceMs = 20000;
    qint64 maxBytes = 0;
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
};

struct Answer {
    QByteArray body;       // empty when the body went to a sink
    int status = 0;        // the HTTP status; 0 when nothing was answered
    QString error;         // the failure's description; empty when the transfer itself worked
    bool stopped = false;  // the task was asked to stop
};

// Received bytes so far and the total the server announced (-1 when it did not).
using Progress = std::function<void(qint64 received, qint64 total)>;
// Takes each piece of the body as it arrives; false stops the transfer.
using Sink = std::function<bool(const QByteArray& piece)>;

Answer get(const QUrl& url, const Limits& limits, const Sink& sink = {}, const Progress& progress = {});

}  // namespace Fetch
