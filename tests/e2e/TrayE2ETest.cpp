// The status icon in an XEmbed tray (trayer) on a dark and on a light panel: the icon must stand
// out from the panel on both. Pictures of both panels are kept in the build tree's test-output.
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The panel: a strip across the top left corner of the screen, painted in one solid colour.
const QRect panel(0, 0, 160, 32);

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 640, 240)};
    o.startAgent = false;
    return o;
}()));

// trayer's tinting rounds each channel down by a step or so.
bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
           && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

int luminance(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// Pixels of the panel that differ from its colour by at least half the scale of luminance.
int contrastingPixels(const QImage& shot, QRgb background) {
    int count = 0;
    for (int y = panel.top(); y <= panel.bottom(); ++y)
        for (int x = panel.left(); x <= panel.right(); ++x)
            if (std::abs(luminance(shot.pixel(x, y)) - luminance(background)) >= 128) ++count;
    return count;
}

struct Panel {
    const char* name;
    QRgb colour;
};

class TrayE2ETest : public testing::TestWithParam<Panel> {};

TEST_P(TrayE2ETest, TheIconStandsOutFromThePanel) {
    REQUIRE_X_SESSION();
    XSession& s = session();
    const Panel& p = GetParam();
    QProcess tray;
    tray.setProcessEnvironment(s.environment());
    // --alpha 0 makes the --tint colour opaque: a panel of exactly that colour.
    tray.start(QStringLiteral("trayer"),
               {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", QString::number(panel.width()),
                "--height", QString::number(panel.height()), "--transparent", "true", "--alpha", "0", "--tint",
                QStringLiteral("0x%1").arg(p.colour & 0xffffff, 6, 16, QLatin1Char('0'))});
    ASSERT_TRUE(tray.waitForStarted(5000)) << "trayer did not start (Debian package trayer)";
    const QPoint far = panel.bottomRight() - QPoint(2, 2);
    QRgb background = 0;
    ASSERT_TRUE(XSession::waitUntil([&] { return near(background = s.pixel(far), p.colour); }))
        << "no " << p.name << " panel: " << std::hex << background;

    ASSERT_TRUE(s.startAgent()) << s.error().toStdString();
    const int wanted = 40;  // the 22-pixel glyph's white core alone has about twice as many
    QImage shot;
    const bool seen = XSession::waitUntil([&] {
        shot = s.screenshot();
        return !shot.isNull() && contrastingPixels(shot, background) >= wanted;
    });
    const QString folder = QStringLiteral(GLIMMERLY_E2E_OUTPUT);
    QDir().mkpath(folder);
    if (!shot.isNull()) shot.copy(panel).save(folder + QStringLiteral("/tray-%1.png").arg(QLatin1String(p.name)));
    EXPECT_TRUE(seen) << "the icon hardly shows on the " << p.name
                      << " panel: " << (shot.isNull() ? -1 : contrastingPixels(shot, background))
                      << " contrasting pixels";

    s.stopAgent();
    tray.terminate();
    if (!tray.waitForFinished(3000)) tray.kill();
}

INSTANTIATE_TEST_SUITE_P(Panels, TrayE2ETest,
                         testing::Values(Panel{"dark", qRgb(0x1e, 0x1e, 0x1e)}, Panel{"light", qRgb(0xf0, 0xf0, 0xf0)},
                                         Panel{"blue", qRgb(0x34, 0x65, 0xa4)}),
                         [](const testing::TestParamInfo<Panel>& panelInfo) {
                             return std::string(panelInfo.param.name);
                         });

}  // namespace
