// One request against the test site (server.py on 127.0.0.1), the way the check and the download
// make it.
#include "update/Fetch.h"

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
    const Fetch::Answer whole = Fetch::get(url("cuerpo"), 5000, 5000);
    EXPECT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, QByteArray(5000, 'x'));

    QByteArray pieces;
    qint64 lastReceived = 0, lastTotal = 0;
    const Fetch::Answer sunk = Fetch::get(
        url("cuerpo"), 5000, 5000,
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

TEST_F(FetchTest, ABodyLargerThanTheLimitIsStopped) {
    const Fetch::Answer answer = Fetch::get(url("cuerpo"), 5000, 4999);
    EXPECT_FALSE(answer.error.isEmpty());
    EXPECT_TRUE(answer.body.isEmpty());
}

TEST_F(FetchTest, MissingFilesSilentServersAndForbiddenAddressesFail) {
    const Fetch::Answer missing = Fetch::get(url("nada"), 5000, 5000);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.error.isEmpty());

    const Fetch::Answer silent = Fetch::get(url("lento/cuerpo"), 300, 5000);
    EXPECT_FALSE(silent.error.isEmpty());
    EXPECT_EQ(silent.status, 0);

    for (const char* address : {"http://192.0.2.1/a.json", "file:///etc/hostname", "ftp://127.0.0.1/a"}) {
        const Fetch::Answer refused = Fetch::get(QUrl(QString::fromLatin1(address)), 300, 5000);
        EXPECT_TRUE(refused.error.startsWith(QStringLiteral("direccion no admitida"))) << address;
    }
}

}  // namespace
