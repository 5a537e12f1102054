#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

// Test pictures for the encoders: a flat area, a gradient and noise in every row, so that all
// filters and both kinds of PackBits runs occur; translucent ones add alpha from 0 to 255.
inline QImage testPicture(int width, int height, QImage::Format format, bool translucent, std::uint32_t seed = 7) {
    QImage image(width, height, QImage::Format_ARGB32);
    std::uint32_t state = seed;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int band = (x * 3) / std::max(1, width);
            int r, g, b;
            if (band == 0) {
                r = g = b = 255;
            } else if (band == 1) {
                r = (x + y) & 0xff, g = (2 * y) & 0xff, b = 128;
            } else {
                r = int(next()), g = int(next()), b = int(next());
            }
            const int a = translucent ? int((x * 37 + y * 11) % 256) : 255;
            row[x] = qRgba(r, g, b, a);
        }
    }
    return image.convertToFormat(format);
}

// The image as straight ARGB32, the form both encoders must give back exactly.
inline QImage straight(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// Runs an installed tool on bytes written to a temporary file; nothing when the tool is missing.
struct ToolResult {
    int exitCode;
    QString output;
};
inline std::optional<ToolResult> runTool(const QString& tool, QStringList arguments, const QByteArray& bytes,
                                         const QString& suffix) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
    QTemporaryFile file(QStringLiteral("encoding-XXXXXX") + suffix);
    if (!file.open()) return std::nullopt;
    file.write(bytes);
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    arguments << file.fileName();
    process.start(tool, arguments);
    process.waitForFinished(60'000);
    return ToolResult{process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}
