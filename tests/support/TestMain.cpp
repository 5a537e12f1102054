// The main of every test program: a QApplication on the offscreen platform (unless the test's
// environment names another, as the end-to-end tests do), then GoogleTest.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

constexpr int skippedExitCode = 77;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int failed = RUN_ALL_TESTS();
    // A program whose cases were skipped has not passed: an end-to-end program is one CTest test,
    // which reports this code as a skip (SKIP_RETURN_CODE) rather than a pass.
    if (failed == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return skippedExitCode;
    return failed;
}
