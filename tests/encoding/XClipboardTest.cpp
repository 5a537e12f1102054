#include "Images.h"
#include "encoding/TiffEncoder.h"

#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The shared virtual display of the end-to-end tests, without the agent: on it the server program
// holds a copied picture, and xclip reads the clipboard as any application's paste does.
const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.startAgent = false;
    return o;
}()));

class XClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_X_SESSION();
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_FAIL() << "needs xclip (Debian package xclip)";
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
        env.insert(QStringLiteral("DISPLAY"), session().display());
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

    QProcess copier;
};

}  // namespace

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
        QImage pasted;
        ASSERT_TRUE(pasted.loadFromData(png, "PNG"));
        EXPECT_EQ(pasted.convertToFormat(QImage::Format_ARGB32_Premultiplied), picture);
        EXPECT_EQ(paste(QStringLiteral("image/tiff")), TiffEncoder::encode(picture).value());
        EXPECT_EQ(paste(QStringLiteral("image/png")), png) << "a second paste serves the same bytes";
        endCopier();
    }
}
