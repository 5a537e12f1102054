#pragma once

#include "XSession.h"

#include <gtest/gtest.h>

// Starts the program's one XSession before the first test and ends it after the last. Register it at
// namespace scope: const auto* env = testing::AddGlobalTestEnvironment(new XSessionEnvironment(...));
class XSessionEnvironment : public testing::Environment {
public:
    explicit XSessionEnvironment(XSessionOptions options) : opts(std::move(options)) {}
    void SetUp() override;
    void TearDown() override;

private:
    XSessionOptions opts;
};

// Use first in each test: fails it when the session could not start, with the reason.
#define REQUIRE_X_SESSION()                                                                                            \
    do {                                                                                                               \
        if (!session().error().isEmpty()) GTEST_FAIL() << session().error().toStdString();                             \
    } while (false)
