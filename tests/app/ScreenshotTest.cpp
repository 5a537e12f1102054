#include "app/Screenshot.h"

#include <gtest/gtest.h>

TEST(ScreenshotTest, RequestsCarryWhatToPictureAndAnswersTheirBytes) {
    CommandLine::Screenshot options;
    options.display = 2;
    options.toClipboard = true;
    options.path = "/tmp/never sent.png";
    const QByteArray request = Screenshot::request(options);
    ASSERT_TRUE(Screenshot::isRequest(request));
    EXPECT_FALSE(request.contains("never sent")) << "the file stays with the launch";
    const Screenshot::Reading reading = Screenshot::fromRequest(request);
    EXPECT_FALSE(reading.problem);
    const CommandLine::Screenshot& read = reading.options;
    EXPECT_EQ(read.display, 2);
    EXPECT_TRUE(read.toClipboard);
    EXPECT_FALSE(read.lastRegion);

    const QByteArray png("\x89PNG\r\n\x1a\n\0\n", 10);
    const std::optional<Screenshot::Answer> ok = Screenshot::readAnswer(Screenshot::answer(png));
    ASSERT_TRUE(ok && ok->ok);
    EXPECT_EQ(ok->png, png) << "bytes with line feeds and zeros survive";
    const std::optional<Screenshot::Answer> failed = Screenshot::readAnswer(Screenshot::failure("two\nlines"));
    ASSERT_TRUE(failed && !failed->ok);
    EXPECT_EQ(failed->error, "two lines");
    for (const QByteArray& broken : {QByteArray("ok 11\nshort"), QByteArray("ok"), QByteArray("hello\n")})
        EXPECT_FALSE(Screenshot::readAnswer(broken)) << broken.constData();
}
