// A capture that cannot work: a 16-bit display, whose pixels no overlay image can keep as they are.
// The alert gives the remedy of that display, its colour depth.
#include "XSessionEnvironment.h"

#include <gtest/gtest.h>

namespace {

XSessionOptions options() {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 1024, 768)};
    o.depth = 16;
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

bool alertShown() {
    return XSession::waitUntil([] {
        const QList<XWindow> windows = session().agentWindows();
        // The alert is a dialog, far smaller than the screen an overlay would cover; it takes the
        // keyboard a moment after it is mapped.
        return windows.size() == 1 && windows.front().geometry.width() < 1024
               && session().inputFocus() == windows.front().id;
    });
}

TEST(AlertE2E, AFailedCaptureShowsTheAlertEachTimeAndNoOverlay) {
    REQUIRE_X_SESSION();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(session().key(QStringLiteral("super+shift+x")));
        ASSERT_TRUE(alertShown()) << "attempt " << attempt;
        EXPECT_EQ(session().countLog(QStringLiteral("captura fallida")), attempt);
        EXPECT_TRUE(session().logLines().filter(QStringLiteral("captura fallida")).last().contains("TrueColor"))
            << "the log names the host's reason";
        EXPECT_EQ(session().logLines().filter(QStringLiteral("aviso de captura")).last(),
                  QStringLiteral("aviso de captura: color de 24 bits"))
            << "the alert does not give the colour depth's remedy";

        // A press while the alert is up is logged and opens nothing more.
        ASSERT_TRUE(session().key(QStringLiteral("super+shift+x")));
        EXPECT_TRUE(
            XSession::waitUntil([&] { return session().countLog(QStringLiteral("atajo pulsado")) == 2 * attempt; }));
        EXPECT_EQ(session().agentWindows().size(), 1);

        ASSERT_TRUE(session().key(QStringLiteral("Escape")));
        ASSERT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); }))
            << "Escape closes the alert";
    }
}

}  // namespace
