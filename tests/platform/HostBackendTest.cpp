#include "platform/HostBackend.h"
#include "platform/GlobalHotKey.h"
#include "platform/Instance.h"
#include "platform/ScreenGrabber.h"

#include "ScopedEnv.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(HostBackendTest, TheVariableIsReadTrimmedAndInAnyCase) {
    for (const char* value : {"null", " NULL ", "Null"}) {
        const ScopedEnv forced("GLIMMERLY_BACKEND", QByteArray(value));
        EXPECT_TRUE(HostBackend::nullServices()) << value;
    }
    const ScopedEnv portal("GLIMMERLY_BACKEND", QByteArray("Portal"));
    EXPECT_EQ(HostBackend::forced(), "portal");
    EXPECT_FALSE(HostBackend::nullServices());
    const ScopedEnv unset("GLIMMERLY_BACKEND", std::nullopt);
    EXPECT_TRUE(HostBackend::forced().isEmpty());
}

TEST(HostBackendTest, ForcedNullServicesGrabNothingHoldNoKeyAndFindNoAgent) {
    const QTemporaryDir runtime;
    const ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const ScopedEnv forced("GLIMMERLY_BACKEND", QByteArray("null"));

    const std::unique_ptr<ScreenGrabber> grabber = ScreenGrabber::forHost();
    EXPECT_EQ(grabber->method(), "none");
    const GrabResult shot = grabber->grab(QRect(0, 0, 10, 10));
    EXPECT_FALSE(shot.ok());
    EXPECT_FALSE(shot.error.isEmpty()) << "a failed grab always says why";

    EXPECT_FALSE(GlobalHotKey::forHost([] {})->grab(7, 0x100108));

    const std::unique_ptr<SingleInstance> first = SingleInstance::forHost();
    const std::unique_ptr<SingleInstance> second = SingleInstance::forHost();
    EXPECT_TRUE(first->listen([](const QByteArray&) {}));
    EXPECT_TRUE(second->listen([](const QByteArray&) {})) << "no agent is ever found: each launch stands alone";
    EXPECT_FALSE(second->send("hello"));
    EXPECT_TRUE(QDir(runtime.path()).isEmpty()) << "no socket is made";
}
