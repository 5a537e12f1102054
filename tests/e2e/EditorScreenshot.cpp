// Makes the editor's picture for the README and the software centres (docs/screenshots/editor.png):
// the real program on its own Xvfb over a painted desktop, a region selected with the pointer and
// marked up with a rectangle, an arrow and a text, as a user would. Not a test: run it by hand,
//   build/bin/editor_screenshot docs/screenshots/editor.png
#include "XSession.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>

#include <cstdio>

namespace {

const QRect screen(0, 0, 1280, 800);

// A desktop: a wallpaper and a window with a chart and some text.
QImage desktop() {
    QImage image(screen.size(), QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wallpaper(0, 0, screen.width(), screen.height());
    wallpaper.setColorAt(0, QColor(0x1e, 0x3a, 0x5f));
    wallpaper.setColorAt(1, QColor(0x4c, 0x1d, 0x95));
    p.fillRect(screen, wallpaper);

    const QRect window(180, 110, 900, 560);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(window.translated(0, 8), 10, 10);
    p.setBrush(QColor(0xfa, 0xfa, 0xfa));
    p.drawRoundedRect(window, 10, 10);
    p.setBrush(QColor(0xe8, 0xe8, 0xec));
    p.drawRoundedRect(QRect(window.topLeft(), QSize(window.width(), 44)), 10, 10);
    p.fillRect(QRect(window.left(), window.top() + 34, window.width(), 10), QColor(0xe8, 0xe8, 0xec));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(QRect(window.left(), window.top(), window.width(), 44), Qt::AlignCenter,
               QStringLiteral("Visitors per month — report.ods"));

    // A bar chart.
    const int base = window.top() + 420;
    const int heights[] = {120, 160, 140, 210, 190, 300, 240};
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul"};
    font.setPixelSize(14);
    p.setFont(font);
    for (int i = 0; i < 7; ++i) {
        const QRect bar(window.left() + 90 + i * 70, base - heights[i], 44, heights[i]);
        p.fillRect(bar, i == 5 ? QColor(0x25, 0x63, 0xeb) : QColor(0x93, 0xc5, 0xfd));
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawText(QRect(bar.left() - 10, base + 6, 64, 20), Qt::AlignCenter, QString::fromLatin1(months[i]));
    }
    p.setPen(QColor(0x99, 0x99, 0x99));
    p.drawLine(window.left() + 70, base, window.left() + 600, base);
    // Lines of text beside it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd4, 0xd4, 0xd8));
    for (int i = 0; i < 9; ++i)
        p.drawRoundedRect(QRect(window.left() + 640, window.top() + 100 + i * 34, 200 - (i % 3) * 40, 12), 6, 6);
    return image;
}

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                      QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2), "mousemove",
                      QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

int fail(const char* what) {
    std::fprintf(stderr, "editor_screenshot: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) return fail("usage: editor_screenshot OUT.png");
    XSessionOptions options;
    options.monitors = {screen};
    XSession s(options);
    if (!s.error().isEmpty()) return fail(s.error().toLocal8Bit().constData());
    if (!s.paintRoot(desktop())) return fail("cannot paint the desktop");
    if (s.runGlimmerly({"--capture"}) != 0) return fail("glimmerly --capture failed");
    if (!XSession::waitUntil([&] { return s.agentWindows().size() == 1; })) return fail("no editor");

    drag(s, QPoint(230, 170), QPoint(1040, 620));
    s.key(QStringLiteral("r"));
    drag(s, QPoint(612, 205), QPoint(672, 542));
    s.key(QStringLiteral("a"));
    drag(s, QPoint(830, 560), QPoint(684, 470));
    s.key(QStringLiteral("t"));
    s.xdotool({"mousemove", "842", "548", "click", "1"});
    QThread::msleep(300);
    s.xdotool({"type", "--delay", "40", "Best month!"});
    s.xdotool({"mousemove", "1000", "740"});
    QThread::msleep(800);
    const QImage shot = s.screenshot().copy(screen);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) return fail("cannot write the picture");
    s.key(QStringLiteral("Escape"));
    s.key(QStringLiteral("Escape"));
    return 0;
}
