#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class QIODevice;

// One HTTP GET on the calling background thread, with a fresh network session that caches nothing.
// It fails when the server stays silent for timeoutMs, when the task is asked to stop, and when
// the body grows past maxBytes.
namespace Fetch {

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

Answer get(const QUrl& url, int timeoutMs, qint64 maxBytes, const Sink& sink = {}, const Progress& progress = {});

}  // namespace Fetch
