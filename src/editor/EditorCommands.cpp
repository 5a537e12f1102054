#include "editor/EditorCommands.h"

#include "log/Log.h"
#include "capture/CaptureSession.h"
#include "editor/Beep.h"
#include "platform/CaptureSound.h"
#include "editor/CursorAreas.h"
#include "editor/ExportFile.h"
#include "editor/KeyMap.h"
#include "editor/OverlayView.h"
#include "editor/TextField.h"
#include "editor/ViewCoordinates.h"
#include "editor/WidthPreview.h"
#include "encoding/PngEncoder.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The copied confirmation shows this long; the capture ends after the shorter delay, while the
// confirmation is still on screen.
constexpr auto copiedFor = 1000ms;
constexpr int closeAfterCopyMs = 350;

QRectF viewBounds(const OverlayView& view) { return {QPointF(0, 0), view.shot.pointSize}; }

QPointF pointerInView(const OverlayView& view) {
    return ViewCoordinates::fromWidget(QPointF(view.mapFromGlobal(QCursor::pos())), view.height());
}

void rebuildCursor(OverlayView& view) {
    if (view.picking) return view.setCursor(Qt::BlankCursor);
    view.setCursor(cursorAt(pointerInView(view), view.selection, view.tool, view.picking));
}

// The widget area of the thickness preview for the view's present state, with room for its
// antialiased edge.
QRect previewArea(const OverlayView& view) {
    const QPointF anchor = view.hintPoint.value_or(view.selection ? view.selection->center() : QPointF());
    const QRectF card = WidthPreview::area(view.tool, view.lineWidth, anchor, viewBounds(view));
    return ViewCoordinates::toWidget(card, view.height()).toAlignedRect().adjusted(-2, -2, 2, 2);
}

}  // namespace

namespace EditorCommands {

bool handleKey(OverlayView& view, const QKeyEvent& event) {
    const KeyAction action = keyAction(event, {view.picking, view.textField != nullptr, view.selection.has_value()});
    switch (action.command) {
    case KeyCommand::leavePicking:
        leavePicking(view);
        break;
    case KeyCommand::commitText:
        view.commitText();
        break;
    case KeyCommand::finish:
        if (view.session) view.session->finish();
        break;
    case KeyCommand::copy:
        copyImage(view);
        break;
    case KeyCommand::save:
        saveImage(view);
        break;
    case KeyCommand::print:
        printImage(view);
        break;
    case KeyCommand::undo:
        view.undo();
        break;
    case KeyCommand::selectAll:
        selectAll(view);
        break;
    case KeyCommand::startPicking:
        startPicking(view);
        break;
    case KeyCommand::toggleTool:
        toggleTool(view, *action.tool);
        break;
    case KeyCommand::standard:
        return false;
    }
    return true;
}

void scrollWheel(OverlayView& view, const QWheelEvent& event) {
    scrollWheel(view, wheelNotches(event), event.position());
}

void scrollWheel(OverlayView& view, double notches, QPointF widgetPosition) {
    if (!view.selection) return;
    const std::optional<double> width = wheelLineWidth(view.lineWidth, notches);
    if (!width) return;
    const QRect before = view.widthHintUntil ? previewArea(view) : QRect();
    view.lineWidth = *width;
    view.hintPoint = ViewCoordinates::fromWidget(widgetPosition, view.height());
    if (view.textField) view.textField->setLineWidth(view.lineWidth);
    view.widthHintUntil = OverlayView::Clock::now() + std::chrono::milliseconds(WidthPreview::showMilliseconds);
    view.refreshColorUI();
    const QRect after = previewArea(view);
    view.update(QRegion(before) + after);
    QTimer::singleShot(WidthPreview::hideRepaintMilliseconds, &view, [&view, after] { view.update(after); });
}

void selectAll(OverlayView& view) {
    if (view.session) view.session->selectionStarted(&view);
    view.selection = viewBounds(view);
    view.placeBars();
    view.update();
}

void toggleTool(OverlayView& view, Tool tool) {
    view.commitText();
    view.tool = view.tool == tool ? std::nullopt : std::optional<Tool>(tool);
    view.refreshColorUI();
    rebuildCursor(view);
}

void startPicking(OverlayView& view) {
    if (view.palette) {
        view.palette->deleteLater();
        view.palette = nullptr;
    }
    view.commitText();
    view.picking = true;
    rebuildCursor(view);
    if (view.window()->isVisible()) view.pickPoint = pointerInView(view);
    view.update();
}

void leavePicking(OverlayView& view) {
    view.picking = false;
    view.pickPoint.reset();
    rebuildCursor(view);
    view.update();
}

std::optional<QImage> renderSelection(OverlayView& view) {
    view.commitText();
    if (!view.selection) return std::nullopt;
    return Export::renderSelection(view.shot, *view.selection, view.drawOrder());
}

std::optional<Export::CopyOutcome> copyImage(OverlayView& view) {
    const std::optional<QImage> image = renderSelection(view);
    const std::optional<Export::CopyOutcome> outcome = image ? Export::copyToClipboard(*image) : std::nullopt;
    if (!outcome) {
        Beep::sound();
        return std::nullopt;
    }
    Log::write(Export::copyLogLine(*outcome));
    view.copiedUntil = OverlayView::Clock::now() + copiedFor;
    view.update();
    CaptureSound::play();
    QTimer::singleShot(closeAfterCopyMs, &view, [&view] {
        if (view.session) view.session->finish();
    });
    return outcome;
}

void saveImage(OverlayView& view) {
    const std::optional<QImage> image = renderSelection(view);
    const std::optional<QByteArray> png = image ? PngEncoder::encode(*image) : std::nullopt;
    if (!png) return Beep::sound();
    const QString name = ExportFile::defaultFileName(QDateTime::currentDateTime());
    ExportFile::openSaveDialog(&view, ExportFile::defaultFolder(), name, [&view, data = *png](const QString& path) {
        if (const std::optional<QString> reason = ExportFile::writeFile(path, data))
            ExportFile::showSaveFailure(&view, path, *reason);
        else if (view.session)
            view.session->finish();
    });
}

void printImage(OverlayView& view) {
    const std::optional<QImage> image = renderSelection(view);
    if (!image) return Beep::sound();
    if (view.session) view.session->finish();
    // From the main loop rather than from inside the view's handler: the overlays are gone by
    // the time the dialog blocks, and the view may be deleted under it.
    QTimer::singleShot(0, qApp, [picture = *image] { ExportFile::runPrintDialog(picture); });
}

}  // namespace EditorCommands
