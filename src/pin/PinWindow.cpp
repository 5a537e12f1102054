#include "pin/PinWindow.h"

#include "editor/Beep.h"
#include "editor/EditorCommands.h"
#include "editor/Export.h"
#include "editor/Saving.h"
#include "editor/Wheel.h"
#include "l10n/HostKeys.h"
#include "l10n/L10n.h"
#include "log/Log.h"
#include "pin/PinKeys.h"
#include "pin/PinZoom.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace {

// Where the compositor places windows and moves them itself (Wayland), the window cannot move
// itself: a drag hands the move to the compositor.
bool compositorMoves() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// A menu item's title with its key shown beside it (after the tab, where QMenu puts keys), without
// making the key a shortcut of the menu.
QString withKey(const char* key, const char* keys) {
    return L10n::t(QString::fromUtf8(key)) + u'\t' + hostKeys(QString::fromUtf8(keys));
}

}  // namespace

PinWindow::PinWindow(QImage picture, QPointF at)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), image(std::move(picture)),
      logicalSize(QSizeF(image.size()) / image.devicePixelRatio()), place(at) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The picture covers the whole window: nothing is to be filled under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Glimmerly"));
    setGeometry(QRect(place.toPoint(), PinZoom::windowSize(logicalSize, scale)));
}

PinWindow::~PinWindow() = default;

void PinWindow::zoomTo(double zoom, QPointF pointer) {
    const double to = std::clamp(zoom, PinZoom::kMinZoom, PinZoom::kMaxZoom);
    if (to == scale) return;
    if (pos() != place.toPoint()) place = pos();
    if (!compositorMoves()) place = PinZoom::zoomedOrigin(place, pointer, scale, to);
    scale = to;
    setGeometry(QRect(place.toPoint(), PinZoom::windowSize(logicalSize, scale)));
    update();
}

void PinWindow::copy() {
    const std::optional<Export::CopyOutcome> outcome = Export::copyToClipboard(image);
    if (outcome) Log::write(Export::copyLogLine(*outcome));
    if (!outcome || !outcome->written) Beep::sound();
}

void PinWindow::save() {
    Saving::save(this, image, Saving::Ask::asSet, [](const QString&) {});
}

void PinWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF shown(QPointF(0, 0), logicalSize * scale);
    // Only the part to repaint is scaled: at 400 % the whole picture would be many times the screen.
    const QRectF target = QRectF(event->rect()).intersected(shown);
    if (target.isEmpty()) return;
    if (scale != 1.0) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double pixels = image.devicePixelRatio() / scale;
    painter.drawImage(target, image, QRectF(target.topLeft() * pixels, target.size() * pixels));
    // The rounding of the window's size may leave a sliver of a point outside the picture.
    const QRegion uncovered = QRegion(event->rect()) - QRegion(shown.toAlignedRect().intersected(rect()));
    for (const QRect& part : uncovered) painter.fillRect(part, Qt::black);
}

void PinWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    press = Grab{event->globalPosition(), pos()};
}

void PinWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!press || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF moved = event->globalPosition() - press->pointer;
    if (!press->moving) {
        if (moved.manhattanLength() < QApplication::startDragDistance()) return;
        press->moving = true;
        if (compositorMoves()) {
            press.reset();
            windowHandle()->startSystemMove();
            return;
        }
    }
    move(press->origin + moved.toPoint());
}

void PinWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press.reset();
}

void PinWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) close();
}

void PinWindow::wheelEvent(QWheelEvent* event) {
    const bool opacity = event->modifiers().testFlag(Qt::ControlModifier);
    double& rest = opacity ? opacityRest : zoomRest;
    const WheelTurn turn = wheelTurn(rest, wheelNotches(*event));
    rest = turn.rest;
    event->accept();
    if (turn.steps == 0) return;
    if (opacity)
        setWindowOpacity(PinZoom::opacityAfter(windowOpacity(), turn.steps));
    else
        zoomTo(PinZoom::zoomAfter(scale, turn.steps), event->globalPosition());
}

void PinWindow::keyPressEvent(QKeyEvent* event) {
    const std::optional<PinCommand> command = pinCommand(event->key(), event->modifiers());
    if (!command) return QWidget::keyPressEvent(event);
    switch (*command) {
    case PinCommand::close:
        close();
        break;
    case PinCommand::copy:
        copy();
        break;
    case PinCommand::save:
        save();
        break;
    }
}

void PinWindow::contextMenuEvent(QContextMenuEvent* event) { showMenu(event->globalPos()); }

void PinWindow::showMenu(QPoint at) {
    if (menu) menu->close();
    auto* opened = new QMenu(this);
    opened->setAttribute(Qt::WA_DeleteOnClose);
    opened->addAction(withKey("Copiar", "⌘C"), this, &PinWindow::copy);
    opened->addAction(withKey("Guardar", "⌘S"), this, &PinWindow::save);
    opened->addAction(L10n::t(QStringLiteral("Zoom al 100 %")), this, [this, at] { zoomTo(1.0, at); });
    opened->addSeparator();
    opened->addAction(withKey("Cerrar", "Esc"), this, &QWidget::close);
    menu = opened;
    opened->popup(at);
}
