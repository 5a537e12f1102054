// One request against the test site (server.py on 127.0.0.1), the way the check and the download
// make it.
#include "update/Fetch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile body(dir.filePath(QStringLiteral("cuerpo")));
        ASSERT_TRUE(body.open(QIODevice::WriteOnly));
        body.write(QByteArray(5000, 'x'));
        body.close();
        server.start(QStringLiteral("python3"),
                     {QStringLiteral(GLIMMERLY_UPDATE_SERVER), dir.path(), dir.filePath(QStringLiteral("requests"))});
        ASSERT_TRUE(server.waitForReadyRead(10000)) << "python3 is one of the project's packages";
        port = server.readLine().trimmed().toInt();
    }
    void TearDown() override {
        server.kill();
        server.waitForFinished();
    }
    QUrl url(const char* path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path)); }

    QTemporaryDir dir;
    QProcess server;
    int port = 0;
};

TEST_F(FetchTest, ABodyArrivesWholeOrPieceByPieceWithItsProgress) {
    const Fetch::Answer whole = Fetch::get(url("cuerpo"), {5000, 5000});
    EXPECT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, QByteArray(5000, 'x'));

    QByteArray pieces;
    qint64 lastReceived = 0, lastTotal = 0;
    const Fetch::Answer sunk = Fetch::get(
        url("cuerpo"), {5000, 5000},
        [&](const QByteArray& piece) {
            pieces += piece;
            return true;
        },
        [&](qint64 received, qint64 total) {
            lastReceived = received;
            lastTotal = total;
        });
    EXPECT_TRUE(sunk.error.isEmpty());
    EXPECT_TRUE(sunk.body.isEmpty());
    EXPECT_EQ(pieces, QByteArray(5000, 'x'));
    EXPECT_EQ(lastReceived, 5000);
    EXPECT_EQ(lastTotal, 5000);
}

// Framings and redirects of real servers: a chunked body, and a folder's address that the server
// redirects to the same address with a slash.
TEST_F(FetchTest, AChunkedBodyAndARedirectOnTheSameSiteArrive) {
    const Fetch::Answer chunked = Fetch::get(url("trozos/cuerpo"), {5000, 5000});
    EXPECT_TRUE(chunked.error.isEmpty()) << chunked.error.toStdString();
    EXPECT_EQ(chunked.body, QByteArray(5000, 'x'));

    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("carpeta")));
    const Fetch::Answer redirected = Fetch::get(url("carpeta"), {5000, 5000});
    EXPECT_TRUE(redirected.error.isEmpty()) << redirected.error.toStdString();
    EXPECT_EQ(redirected.status, 200);
    EXPECT_TRUE(redirected.body.contains("carpeta/")) << redirected.body.toStdString();
}

TEST_F(FetchTest, ABodyLargerThanTheLimitIsStopped) {
    const Fetch::Answer answer = Fetch::get(url("cuerpo"), {5000, 4999});
    EXPECT_FALSE(answer.error.isEmpty());
    EXPECT_TRUE(answer.body.isEmpty());
}

TEST_F(FetchTest, MissingFilesSilentServersAndForbiddenAddressesFail) {
    const Fetch::Answer missing = Fetch::get(url("nada"), {5000, 5000});
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.error.isEmpty());

    const Fetch::Answer silent = Fetch::get(url("lento/cuerpo"), {300, 5000});
    EXPECT_FALSE(silent.error.isEmpty());
    EXPECT_EQ(silent.status, 0);

    for (const char* address : {"http://192.0.2.1/a.json", "file:///etc/hostname", "ftp://127.0.0.1/a"}) {
        const Fetch::Answer refused = Fetch::get(QUrl(QString::fromLatin1(address)), {300, 5000});
        EXPECT_TRUE(refused.error.startsWith(QStringLiteral("direccion no admitida"))) << address;
    }
}

// The server's hostile answers end within the limits, each with its own reason: a header without
// end is cut long before the silence limit, and bytes trickling in now and then do not keep a request
// with a deadline alive.
TEST_F(FetchTest, HostileAnswersEndWithinTheLimits) {
    QElapsedTimer clock;
    clock.start();
    const Fetch::Answer header = Fetch::get(url("cabecera-sin-fin/x"), {20000, 5000});
    EXPECT_TRUE(header.error.contains(QStringLiteral("cabecera"))) << header.error.toStdString();
    EXPECT_LT(clock.elapsed(), 10000);

    clock.restart();
    const Fetch::Answer trickle = Fetch::get(url("gota/x"), {2000, 200000, QDeadlineTimer(1500)});
    EXPECT_FALSE(trickle.error.isEmpty());
    EXPECT_TRUE(trickle.body.isEmpty());
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_LT(clock.elapsed(), 5000);

    clock.restart();
    const Fetch::Answer endless = Fetch::get(url("sin-fin/x"), {20000, 8 << 20});
    EXPECT_TRUE(endless.error.contains(QStringLiteral("pasa de"))) << endless.error.toStdString();
    EXPECT_LT(clock.elapsed(), 10000);
}

}  // namespace
