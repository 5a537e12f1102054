#include "editor/TextCopy.h"

#include "editor/Beep.h"
#include "editor/Export.h"
#include "editor/LastRegion.h"
#include "editor/OverlayView.h"
#include "editor/ViewCoordinates.h"
#include "l10n/L10n.h"
#include "log/Log.h"
#include "text/TextLanguages.h"
#include "toolbar/BarButton.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// The symbol turns once a second, in steps of a thirtieth: smooth enough for a 15-pt symbol, and
// each step repaints only the button.
constexpr int turnStepMs = 33;
constexpr double turnStepDegrees = 360.0 * turnStepMs / 1000.0;
// The notice of nothing found stays this long.
constexpr int noticeMs = 1600;
// As after a copy: the copied confirmation shows, the capture ends a moment later.
constexpr auto copiedFor = 1000ms;
constexpr int closeAfterCopyMs = 350;

QString firstLine(const QString& text) { return text.section(u'\n', 0, 0); }

}  // namespace

TextCopy::TextCopy(OverlayView& v) : QObject(&v), view(v) {
    turning.setInterval(turnStepMs);
    connect(&turning, &QTimer::timeout, this, [this] {
        if (!shown) return;
        shown->symbolTurn = std::fmod(shown->symbolTurn + turnStepDegrees, 360.0);
        shown->update();
    });
    noticeTimer.setSingleShot(true);
    connect(&noticeTimer, &QTimer::timeout, this, [this] {
        if (shownNotice) shownNotice->deleteLater();
        shownNotice = nullptr;
    });
}

TextCopy::~TextCopy() {
    if (cancelled) cancelled->store(true);
    if (worker.joinable()) worker.join();
}

void TextCopy::start() {
    if (reading()) return;
    const std::optional<QRectF> selection = view.state().selection;
    const ScreenShot& shot = view.capture();
    const QRect pixels =
        selection ? Export::sourcePixels(*selection, shot.scale, view.height(), shot.image.size()) : QRect();
    if (pixels.isEmpty()) return Beep::sound();

    TextReader::load();
    cancelled = std::make_shared<std::atomic<bool>>(false);
    const QString languages = TextLanguages::forInterface(L10n::lang());
    const unsigned job = ++jobs;
    // The capture is shared, never written, for the editor's life: the thread cuts its part out
    // itself, so that a large selection costs the editor no copy.
    worker = std::thread([this, job, capture = shot.image, pixels, scale = shot.scale, languages, flag = cancelled] {
        const TextReader::Reading reading = TextReader::read(capture.copy(pixels), scale, languages, flag.get());
        // The object outlives the thread (its destructor waits for it); a reading that arrives after
        // the view has gone is dropped with the view's events.
        QMetaObject::invokeMethod(
            this, [this, job, reading] { finished(job, reading); }, Qt::QueuedConnection);
    });
    if (shown) turning.start();
}

void TextCopy::cancel() {
    if (!reading()) return;
    cancelled->store(true);
    worker.join();
    stopTurning();
    Log::write(QStringLiteral("texto cancelado"));
}

void TextCopy::stopTurning() {
    turning.stop();
    if (!shown) return;
    shown->symbolTurn = 0;
    shown->update();
}

void TextCopy::finished(unsigned job, const TextReader::Reading& reading) {
    // A cancelled reading has been waited for already; its answer is late.
    if (job != jobs || !worker.joinable()) return;
    worker.join();
    stopTurning();
    if (reading.cancelled) return;
    if (reading.error) {
        Log::write(QStringLiteral("texto fallido: ") + *reading.error);
        Beep::sound();
        return showNotice(L10n::t(QStringLiteral("Faltan los datos de idioma para leer el texto")));
    }
    if (reading.text.isEmpty()) {
        Log::write(QStringLiteral("texto: nada encontrado"));
        Beep::sound();
        return showNotice(L10n::t(QStringLiteral("No se encontró texto")));
    }
    QGuiApplication::clipboard()->setText(reading.text, QClipboard::Clipboard);
    Log::write(QStringLiteral("texto copiado: %1 caracteres").arg(reading.text.size()));
    if (view.state().selection) LastRegion::remember(view.capture(), *view.state().selection);
    view.notify(L10n::t(QStringLiteral("Texto copiado")), firstLine(reading.text));
    view.showCopied(OverlayView::Clock::now() + copiedFor);
    QTimer::singleShot(closeAfterCopyMs, &view, [v = &view] { v->endCapture(); });
}

void TextCopy::showNotice(const QString& text) {
    if (!shownNotice) {
        shownNotice = new QLabel(&view);
        shownNotice->setAlignment(Qt::AlignCenter);
        shownNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
        shownNotice->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                                  " border-radius: 10px; padding: 8px 14px; font-weight: 600; }")
                                       .arg(Theme::iconHover().name(QColor::HexArgb),
                                            Theme::barBackground().name(QColor::HexArgb),
                                            Theme::barBorder().name(QColor::HexArgb)));
    }
    shownNotice->setText(text);
    shownNotice->adjustSize();
    const QRectF area = view.state().selection ? ViewCoordinates::toWidget(*view.state().selection, view.height())
                                               : QRectF(view.rect());
    QRect place = shownNotice->rect();
    place.moveCenter(area.center().toPoint());
    shownNotice->move(place.topLeft());
    shownNotice->show();
    shownNotice->raise();
    noticeTimer.start(noticeMs);
}
