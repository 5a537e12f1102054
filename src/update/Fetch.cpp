#include "update/Fetch.h"

#include "update/Addresses.h"
#include "update/Background.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace Fetch {
namespace {

// How often a transfer looks whether its task was asked to stop.
constexpr int stopPollMs = 100;

}  // namespace

Answer get(const QUrl& url, int timeoutMs, qint64 maxBytes, const Sink& sink, const Progress& progress) {
    Answer answer;
    if (!Updater::reachable(url)) {
        answer.error = QStringLiteral("direccion no admitida: ") + url.toString();
        return answer;
    }
    QNetworkAccessManager session;
    // A plain-http test address on this machine may not send the request anywhere else.
    session.setRedirectPolicy(url.scheme() == u"https" ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                       : QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(session.get(request));

    QEventLoop loop;
    qint64 received = 0;
    QString tooLarge;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > maxBytes) {
            tooLarge = QStringLiteral("la respuesta pasa de %1 bytes").arg(maxBytes);
            reply->abort();
        }
    });
    const auto consume = [&] {
        const QByteArray piece = reply->readAll();
        if (piece.isEmpty()) return;
        received += piece.size();
        if (received > maxBytes) {
            tooLarge = QStringLiteral("la respuesta pasa de %1 bytes").arg(maxBytes);
            reply->abort();
            return;
        }
        if (sink) {
            if (!sink(piece)) {
                answer.error = QStringLiteral("no se pudo guardar la descarga");
                reply->abort();
                return;
            }
        } else
            answer.body += piece;
        if (progress) {
            const QVariant total = reply->header(QNetworkRequest::ContentLengthHeader);
            progress(received, total.isValid() ? total.toLongLong() : -1);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, consume);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Background::stopRequested()) {
            answer.stopped = true;
            reply->abort();
        }
    });
    poll.start(stopPollMs);
    if (!reply->isFinished()) loop.exec();
    if (tooLarge.isEmpty() && answer.error.isEmpty() && !answer.stopped) consume();

    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!tooLarge.isEmpty())
        answer.error = tooLarge;
    else if (answer.stopped)
        answer.error = QStringLiteral("cancelado");
    else if (answer.error.isEmpty() && reply->error() != QNetworkReply::NoError)
        answer.error = reply->errorString();
    return answer;
}

}  // namespace Fetch
