#include "EncodingImages.h"
#include "editor/export/PngEncoder.h"
#include "editor/export/TiffEncoder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// A private Xvfb, and on it the server program holding a copied picture; xclip then reads the
// clipboard as any application's paste does.
class XClipboardTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) return;
        server = new QProcess;
        // Xvfb reports the display number it chose on the descriptor given by -displayfd.
        server->start(xvfb, {"-displayfd", "1", "-noreset", "-nolisten", "tcp"});
        while (server->waitForReadyRead(10'000) && !server->canReadLine()) {
        }
        const QByteArray number = server->readLine().trimmed();
        if (!number.isEmpty()) display = ":" + number;
    }
    static void TearDownTestSuite() {
        if (server) {
            server->terminate();
            server->waitForFinished();
        }
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (display.isEmpty()) GTEST_SKIP() << "needs Xvfb and xclip (Debian packages xvfb, xclip)";
    }
    void TearDown() override { endCopier(); }

    void endCopier() {
        if (copier.state() != QProcess::NotRunning) {
            copier.kill();
            copier.waitForFinished();
        }
    }

    QProcessEnvironment onDisplay() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    bool copy(int width, int height, bool translucent) {
        copier.setProcessEnvironment(onDisplay());
        copier.start(QStringLiteral(ENCODING_CLIPBOARD_SERVER),
                     {QString::number(width), QString::number(height),
                      translucent ? QStringLiteral("translucent") : QStringLiteral("opaque")});
        while (copier.waitForReadyRead(10'000) && !copier.canReadLine()) {
        }
        return copier.readLine().trimmed() == "ready";
    }

    QByteArray paste(const QString& target) const {
        QProcess xclip;
        xclip.setProcessEnvironment(onDisplay());
        xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", target});
        xclip.waitForFinished(20'000);
        return xclip.readAllStandardOutput();
    }

    static inline QProcess* server = nullptr;
    static inline QByteArray display;
    QProcess copier;
};

} // namespace

TEST_F(XClipboardTest, PasteGetsBothFormatsAsEncoded) {
    for (bool translucent : {false, true}) {
        SCOPED_TRACE(translucent);
        // A full 4K picture: its PNG is megabytes, more than one X request carries without BIG-REQUESTS.
        const int width = translucent ? 301 : 3840, height = translucent ? 77 : 2160;
        ASSERT_TRUE(copy(width, height, translucent));
        const QImage picture = testPicture(width, height, QImage::Format_ARGB32_Premultiplied, translucent);

        const QByteArray targets = paste(QStringLiteral("TARGETS"));
        EXPECT_TRUE(targets.contains("image/png")) << targets.constData();
        EXPECT_TRUE(targets.contains("image/tiff")) << targets.constData();

        const QByteArray png = paste(QStringLiteral("image/png"));
        EXPECT_EQ(png, PngEncoder::encode(picture).value());
        QImage pasted;
        ASSERT_TRUE(pasted.loadFromData(png, "PNG"));
        EXPECT_EQ(pasted.convertToFormat(QImage::Format_ARGB32_Premultiplied), picture);
        EXPECT_EQ(paste(QStringLiteral("image/tiff")), TiffEncoder::encode(picture).value());
        EXPECT_EQ(paste(QStringLiteral("image/png")), png) << "a second paste serves the same bytes";
        endCopier();
    }
}
