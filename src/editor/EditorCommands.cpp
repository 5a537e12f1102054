#include "editor/EditorCommands.h"

#include "editor/Beep.h"
#include "editor/Export.h"
#include "editor/ExportFile.h"
#include "editor/KeyMap.h"
#include "editor/LastRegion.h"
#include "editor/OverlayView.h"
#include "editor/TextCopy.h"
#include "editor/TextField.h"
#include "editor/Wheel.h"
#include "encoding/PngEncoder.h"
#include "log/Log.h"
#include "platform/CaptureSound.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// The copied confirmation shows this long; the capture ends after the shorter delay, while the
// confirmation is still on screen.
constexpr auto copiedFor = 1000ms;
constexpr int closeAfterCopyMs = 350;

}  // namespace

namespace EditorCommands {

bool handleKey(OverlayView& view, const QKeyEvent& event) {
    const EditorState& state = view.state();
    TextCopy* text = view.textCopier();
    const KeyAction action = keyAction(event, {state.picking, view.openTextField() != nullptr,
                                               state.selection.has_value(), view.openPalette() != nullptr,
                                               state.pickedMark.has_value(), text != nullptr, text && text->reading()});
    switch (action.command) {
    case KeyCommand::leavePicking:
        view.leavePicking();
        break;
    case KeyCommand::cancelText:
        text->cancel();
        break;
    case KeyCommand::copyText:
        text->start();
        break;
    case KeyCommand::closePalette:
        view.closePalette();
        break;
    case KeyCommand::commitText:
        view.commitText();
        break;
    case KeyCommand::dropMark:
        view.dropMark();
        break;
    case KeyCommand::deleteMark:
        view.deleteMark();
        break;
    case KeyCommand::finish:
        view.endCapture();
        break;
    case KeyCommand::copy:
        copyImage(view);
        break;
    case KeyCommand::save:
        saveImage(view);
        break;
    case KeyCommand::saveAs:
        saveImage(view, Saving::Ask::always);
        break;
    case KeyCommand::print:
        printImage(view);
        break;
    case KeyCommand::pin:
        pinSelection(view);
        break;
    case KeyCommand::undo:
        view.undo();
        break;
    case KeyCommand::redo:
        view.redo();
        break;
    case KeyCommand::selectAll:
        view.selectAll();
        break;
    case KeyCommand::startPicking:
        view.startPicking();
        break;
    case KeyCommand::toggleTool:
        toggleTool(view, *action.tool);
        break;
    case KeyCommand::nudge:
        if (action.grow)
            view.growSelection(action.offset);
        else if (state.pickedMark)
            view.nudgeMark(action.offset);
        else
            view.nudgeSelection(action.offset);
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
    if (!view.state().selection) return;
    const WheelTurn turn = wheelTurn(view.state().wheelRest, notches);
    view.keepWheelRest(turn.rest);
    if (turn.steps == 0) return;
    // A picked-up mark's own thickness is the one that steps.
    const Annotation* mark = view.pickedAnnotation();
    double width = mark ? mark->width : view.state().lineWidth;
    for (int step = 0; step < std::abs(turn.steps); ++step) width = *wheelLineWidth(width, turn.steps);
    view.showLineWidth(width, widgetPosition);
}

void toggleTool(OverlayView& view, Tool tool) {
    view.chooseTool(view.state().tool == tool ? std::nullopt : std::optional<Tool>(tool));
}

std::optional<QImage> renderSelection(OverlayView& view) {
    view.commitText();
    if (!view.state().selection) return std::nullopt;
    return Export::renderSelection(view.capture(), *view.state().selection, view.drawOrder());
}

std::optional<Export::CopyOutcome> copyImage(OverlayView& view) {
    view.commitText();
    const std::optional<QRectF> selection = view.state().selection;
    std::optional<Export::CopyOutcome> outcome;
    if (selection) {
        std::optional<CopyInAdvance::Copy> ready = view.copyInAdvance().take(*selection, view.drawOrder());
        outcome = ready ? Export::copyEncoded(std::move(ready->png), std::move(ready->rows))
                        : Export::copySelection(view.capture(), *selection, view.drawOrder());
    }
    if (!outcome) {
        Beep::sound();
        return std::nullopt;
    }
    Log::write(Export::copyLogLine(*outcome));
    if (!outcome->written) {
        // The clipboard did not take the picture: closing now would lose the capture.
        Beep::sound();
        return outcome;
    }
    LastRegion::remember(view.capture(), *view.state().selection);
    view.showCopied(OverlayView::Clock::now() + copiedFor);
    CaptureSound::play();
    QTimer::singleShot(closeAfterCopyMs, &view, [&view] { view.endCapture(); });
    return outcome;
}

void saveImage(OverlayView& view, Saving::Ask ask) {
    const std::optional<QImage> image = renderSelection(view);
    if (!image || !PngEncoder::canEncode(image->size())) return Beep::sound();
    Saving::save(&view, *image, ask, [&view](const QString&) {
        LastRegion::remember(view.capture(), *view.state().selection);
        view.endCapture();
    });
}

void pinSelection(OverlayView& view) {
    std::optional<QImage> image = renderSelection(view);
    if (!image) return Beep::sound();
    const ScreenShot& shot = view.capture();
    const QRect source =
        Export::sourcePixels(*view.state().selection, shot.scale, shot.pointSize.height(), shot.image.size());
    // A picture that shares the capture's pixels (a large selection without marks) would keep the
    // whole capture alive for as long as the pin is open.
    const uchar* first = image->constBits();
    const uchar* captured = shot.image.constBits();
    if (first >= captured && first < captured + shot.image.sizeInBytes()) *image = image->copy();
    const QPointF at = QPointF(shot.geometry.topLeft()) + QPointF(source.topLeft()) / shot.scale;
    if (!view.pin(*image, at)) return Beep::sound();
    Log::write(QStringLiteral("fijado %1x%2").arg(image->width()).arg(image->height()));
    view.endCapture();
}

void printImage(OverlayView& view) {
    const std::optional<QImage> image = renderSelection(view);
    if (!image) return Beep::sound();
    // The overlays stay up under the dialog: a cancel returns to the editor as it was.
    ExportFile::openPrintDialog(&view, *image, [&view](bool printed) {
        if (!printed) return Beep::sound();
        LastRegion::remember(view.capture(), *view.state().selection);
        view.endCapture();
    });
}

}  // namespace EditorCommands
