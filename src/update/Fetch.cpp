#include "update/Fetch.h"

#include "update/Addresses.h"
#include "update/Background.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

namespace Fetch {
namespace {

// How often a transfer looks whether its task was asked to stop or its deadline has passed.
constexpr int stopPollMs = 100;
// What the socket holds for us at most; the rest waits in the system, which slows the server down.
constexpr qint64 readBufferBytes = 256 * 1024;
// Status line and header fields: a few hundred bytes from any honest server.
constexpr qsizetype maxHeaderBytes = 64 * 1024;
// A chunk's size line, with any extensions.
constexpr qsizetype maxChunkLineBytes = 1024;
constexpr int maxRedirects = 5;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A redirect may not make the request less safe: from https only to https, from a plain-http test
// address on this machine only to the same origin.
bool mayFollow(const QUrl& from, const QUrl& to) {
    if (!Updater::reachable(to)) return false;
    if (from.scheme() == u"https") return to.scheme() == u"https";
    return to.scheme() == from.scheme() && to.host() == from.host() && to.port(80) == from.port(80);
}

// One request and its answer on one connection.
class Exchange {
public:
    Exchange(const QUrl& url, const Limits& limits, const Sink& sink, const Progress& progress, Answer& answer)
        : url(url), limits(limits), sink(sink), progress(progress), answer(answer) {}

    // Runs it; the address of a redirect to follow, or an empty one.
    QUrl run() {
        socket.setReadBufferSize(readBufferBytes);
        QObject::connect(&socket, &QSslSocket::connected, &loop, [this] {
            if (url.scheme() != u"https") sendRequest();
        });
        QObject::connect(&socket, &QSslSocket::encrypted, &loop, [this] { sendRequest(); });
        QObject::connect(&socket, &QSslSocket::readyRead, &loop, [this] { readAvailable(); });
        QObject::connect(&socket, &QSslSocket::disconnected, &loop, [this] { closed(); });
        QObject::connect(&socket, &QSslSocket::errorOccurred, &loop, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                closed();
            else
                fail(socket.errorString());
        });
        silence.setSingleShot(true);
        QObject::connect(&silence, &QTimer::timeout, &loop,
                         [this] { fail(QStringLiteral("el servidor no envio nada en %1 ms").arg(limits.silenceMs)); });
        QObject::connect(&poll, &QTimer::timeout, &loop, [this] {
            if (Background::stopRequested()) {
                answer.stopped = true;
                fail(QStringLiteral("cancelado"));
            } else if (limits.deadline.hasExpired())
                fail(QStringLiteral("la respuesta no llego a tiempo"));
        });
        silence.start(limits.silenceMs);
        poll.start(stopPollMs);
        const quint16 port = static_cast<quint16>(url.port(url.scheme() == u"https" ? 443 : 80));
        if (url.scheme() == u"https")
            socket.connectToHostEncrypted(url.host(), port);
        else
            socket.connectToHost(url.host(), port);
        if (!finished) loop.exec();
        // Closes the connection at once, whatever the server is still sending.
        socket.abort();
        return redirect;
    }

private:
    enum class Framing { length, chunked, untilClose };
    enum class ChunkState { size, data, dataEnd, trailer };

    void sendRequest() {
        QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (target.isEmpty()) target = "/";
        // The host and a port that is not the scheme's own; never the address's user information.
        QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':')) host = '[' + host + ']';
        if (url.port() != -1) host += ':' + QByteArray::number(url.port());
        socket.write("GET " + target + " HTTP/1.1\r\nHost: " + host
                     + "\r\nUser-Agent: Glimmerly\r\nAccept: */*\r\nAccept-Encoding: identity\r\n"
                       "Cache-Control: no-cache\r\nConnection: close\r\n\r\n");
    }

    void readAvailable() {
        silence.start(limits.silenceMs);
        while (!finished && socket.bytesAvailable() > 0) take(socket.read(readBufferBytes));
    }

    void take(const QByteArray& data) {
        if (!headerRead) {
            header += data;
            if (!readHeader()) return;
            const QByteArray rest = std::exchange(header, {});
            if (!finished && !rest.isEmpty()) takeBody(rest);
            return;
        }
        takeBody(data);
    }

    // Whether the header is complete (and the body may follow); fails on a header without end.
    bool readHeader() {
        for (;;) {
            qsizetype end = header.indexOf("\r\n\r\n");
            qsizetype separator = 4;
            if (const qsizetype bare = header.indexOf("\n\n"); bare >= 0 && (end < 0 || bare < end)) {
                end = bare;
                separator = 2;
            }
            if (end < 0) {
                if (header.size() > maxHeaderBytes) fail(QStringLiteral("la cabecera de la respuesta no termina"));
                return false;
            }
            if (end > maxHeaderBytes) {
                fail(QStringLiteral("la cabecera de la respuesta no termina"));
                return false;
            }
            const QByteArray head = header.left(end);
            header.remove(0, end + separator);
            if (!parseHead(head)) return false;
            // An interim answer (100 Continue) is followed by the real one.
            if (answer.status >= 200) break;
        }
        headerRead = true;
        if (isRedirect(answer.status) && !location.isEmpty()) {
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            if (!mayFollow(url, next)) {
                fail(QStringLiteral("redireccion no admitida: ") + next.toString());
                return false;
            }
            redirect = next;
            finish();
            return false;
        }
        if (answer.status >= 400) {
            fail(QStringLiteral("el servidor respondio %1 a %2").arg(answer.status).arg(url.toString()));
            return false;
        }
        if (answer.status == 204 || answer.status == 304 || (framing == Framing::length && length == 0)) {
            finish();
            return false;
        }
        if (framing == Framing::length && length > limits.maxBytes) {
            tooLarge();
            return false;
        }
        return true;
    }

    bool parseHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> status = lines.first().trimmed().split(' ');
        bool ok = false;
        answer.status = status.size() >= 2 && status[0].startsWith("HTTP/1.") ? status[1].toInt(&ok) : 0;
        if (!ok || answer.status < 100 || answer.status > 999) {
            answer.status = 0;
            fail(QStringLiteral("la respuesta no es HTTP"));
            return false;
        }
        framing = Framing::untilClose;
        location.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                framing = Framing::chunked;
            else if (name == "content-length" && framing != Framing::chunked) {
                const qint64 announced = value.toLongLong(&ok);
                if (!ok || announced < 0 || (framing == Framing::length && announced != length)) {
                    fail(QStringLiteral("la respuesta anuncia un tamano no valido"));
                    return false;
                }
                framing = Framing::length;
                length = announced;
            } else if (name == "location")
                location = value;
        }
        return true;
    }

    void takeBody(QByteArray data) {
        switch (framing) {
        case Framing::length: {
            const qint64 left = length - received;
            if (data.size() > left) data.truncate(left);
            deliver(data);
            if (!finished && received == length) finish();
            return;
        }
        case Framing::untilClose:
            deliver(data);
            return;
        case Framing::chunked:
            chunks += data;
            readChunks();
            return;
        }
    }

    void readChunks() {
        while (!finished) {
            if (chunkState == ChunkState::data) {
                if (chunks.isEmpty()) return;
                const qsizetype piece = static_cast<qsizetype>(std::min<qint64>(chunkLeft, chunks.size()));
                deliver(chunks.left(piece));
                chunks.remove(0, piece);
                chunkLeft -= piece;
                if (chunkLeft == 0) chunkState = ChunkState::dataEnd;
                continue;
            }
            const qsizetype newline = chunks.indexOf('\n');
            if (newline < 0) {
                if (chunks.size() > maxChunkLineBytes) fail(QStringLiteral("trozo de la respuesta danado"));
                return;
            }
            const QByteArray line = chunks.left(newline).trimmed();
            chunks.remove(0, newline + 1);
            switch (chunkState) {
            case ChunkState::size: {
                bool ok = false;
                // The size, then any extensions after a semicolon.
                chunkLeft = line.split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok || chunkLeft < 0) {
                    fail(QStringLiteral("trozo de la respuesta danado"));
                    return;
                }
                chunkState = chunkLeft == 0 ? ChunkState::trailer : ChunkState::data;
                break;
            }
            case ChunkState::dataEnd:
                if (!line.isEmpty()) {
                    fail(QStringLiteral("trozo de la respuesta danado"));
                    return;
                }
                chunkState = ChunkState::size;
                break;
            case ChunkState::trailer:
                // Trailer fields count as header: they too may not go on without end.
                trailerBytes += newline + 1;
                if (line.isEmpty())
                    finish();
                else if (trailerBytes > maxHeaderBytes)
                    fail(QStringLiteral("la cabecera de la respuesta no termina"));
                break;
            case ChunkState::data:
                break;
            }
        }
    }

    void deliver(const QByteArray& piece) {
        if (piece.isEmpty()) return;
        received += piece.size();
        if (received > limits.maxBytes) {
            tooLarge();
            return;
        }
        if (sink) {
            if (!sink(piece)) {
                fail(QStringLiteral("no se pudo guardar la descarga"));
                return;
            }
        } else
            answer.body += piece;
        if (progress) progress(received, framing == Framing::length ? length : -1);
    }

    void closed() {
        if (finished) return;
        while (!finished && socket.bytesAvailable() > 0) take(socket.read(readBufferBytes));
        if (finished) return;
        if (headerRead && framing == Framing::untilClose)
            finish();
        else
            fail(QStringLiteral("la conexion se corto antes del final de la respuesta"));
    }

    void tooLarge() { fail(QStringLiteral("la respuesta pasa de %1 bytes").arg(limits.maxBytes)); }

    void fail(const QString& description) {
        if (finished) return;
        answer.error = description;
        answer.body.clear();
        finish();
    }

    void finish() {
        finished = true;
        socket.abort();
        loop.quit();
    }

    const QUrl url;
    const Limits& limits;
    const Sink& sink;
    const Progress& progress;
    Answer& answer;

    QEventLoop loop;
    QSslSocket socket;
    QTimer silence;
    QTimer poll;
    bool finished = false;
    bool headerRead = false;
    QByteArray header;
    QByteArray location;
    QUrl redirect;
    Framing framing = Framing::untilClose;
    qint64 length = 0;
    qint64 received = 0;
    QByteArray chunks;
    ChunkState chunkState = ChunkState::size;
    qint64 chunkLeft = 0;
    qsizetype trailerBytes = 0;
};

}  // namespace

Answer get(const QUrl& url, const Limits& limits, const Sink& sink, const Progress& progress) {
    Answer answer;
    QUrl at = url;
    for (int redirects = 0;; ++redirects) {
        if (!Updater::reachable(at)) {
            answer.error = QStringLiteral("direccion no admitida: ") + at.toString();
            return answer;
        }
        answer = {};
        const QUrl next = Exchange(at, limits, sink, progress, answer).run();
        if (next.isEmpty()) return answer;
        if (redirects == maxRedirects) {
            answer.error = QStringLiteral("demasiadas redirecciones");
            return answer;
        }
        at = next;
    }
}

}  // namespace Fetch
