// A full-screen test picture per Wayland output: one window per screen, titled
// "glimmerly-pattern-<screen name>", painting the pattern of that output (variant = the number the
// name ends in) in device pixels, so that every pixel of the output is known to the test. With
// --full-screen each window asks to be full screen on its output (for a compositor that does not
// tile), and the variants are the screens' places in Qt's order, from 1.
#include "Pattern.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <list>

namespace {

class PatternWindow : public QRasterWindow {
public:
    explicit PatternWindow(int variant) : variant(variant) {
        // Moved to another output, the window learns its new scale after the move's resize has been
        // painted: it paints again now and then, so that it soon shows the output's own pixels.
        repaint.callOnTimeout(this, [this] { update(); });
        repaint.start(300);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal dpr = devicePixelRatio();
        const QSize pixels(int(width() * dpr), int(height() * dpr));
        QImage image = Pattern::make(QRect(QPoint(), pixels), {QRect(QPoint(), pixels)}, variant);
        image.setDevicePixelRatio(dpr);
        QPainter p(this);
        p.drawImage(QPoint(0, 0), image);
    }

private:
    int variant;
    QTimer repaint;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool fullScreen = app.arguments().contains(QStringLiteral("--full-screen"));
    std::list<PatternWindow> windows;
    int place = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("(\\d+)$")).match(screen->name());
        ++place;
        PatternWindow& w = windows.emplace_back(fullScreen          ? place
                                                : number.hasMatch() ? number.captured(1).toInt()
                                                                    : 0);
        w.setTitle(QStringLiteral("glimmerly-pattern-") + screen->name());
        w.setScreen(screen);
        w.resize(640, 480);
        if (fullScreen) {
            w.setGeometry(screen->geometry());
            w.showFullScreen();
        } else {
            w.show();
        }
    }
    return app.exec();
}
