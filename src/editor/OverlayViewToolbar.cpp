// The toolbar, the colour palette and the halo: their buttons, their places next to the selection,
// the fade while drawing near the toolbar, and the colour button in step with colour and width.
#include "editor/Badges.h"
#include "editor/BarPlacement.h"
#include "editor/EditorCommands.h"
#include "editor/OverlayView.h"
#include "editor/SelectionGeometry.h"
#include "editor/TextCopy.h"
#include "editor/TextField.h"
#include "editor/ViewCoordinates.h"
#include "halo/HaloView.h"
#include "l10n/HostKeys.h"
#include "l10n/L10n.h"
#include "platform/ReduceMotion.h"
#include "text/TextReader.h"
#include "toolbar/Bar.h"
#include "toolbar/BarButton.h"
#include "toolbar/ColorPalette.h"

namespace {

struct ToolSymbol {
    Tool tool;
    const char* symbol;
};
constexpr ToolSymbol kToolSymbols[] = {
    {Tool::pencil, "scribble.variable"}, {Tool::line, "line.diagonal"}, {Tool::arrow, "arrow.up.right"},
    {Tool::rectangle, "rectangle"},      {Tool::ellipse, "circle"},     {Tool::marker, "highlighter"},
    {Tool::text, "textformat"},          {Tool::step, "number.circle"}, {Tool::pixelate, "checkerboard.rectangle"},
    {Tool::blur, "drop.rectangle"},
};

QString copyTitle() { return L10n::t(QStringLiteral("Copiar")); }
QString copyKeyHint() { return hostKeys(QStringLiteral("⌘C")); }

}  // namespace

void OverlayView::buildBars() {
    halo = new HaloView(this, ReduceMotion::current());
    halo->resize(size());
    // The handle discs and their antialiased rims stay on top of the glow.
    halo->setHandleRadius(SelectionGeometry::handleRadius + 1.5);
    toolBar = new Bar(this);

    for (const ToolSymbol& entry : kToolSymbols) {
        const QString label = toolLabel(entry.tool);
        auto* button = new BarButton(QString::fromLatin1(entry.symbol),
                                     label + QStringLiteral("  ") + QChar::fromLatin1(toolLetter(entry.tool)), label);
        connect(button, &QAbstractButton::clicked, this, [this, tool = entry.tool] { pickTool(tool); });
        toolButtons[entry.tool] = button;
        toolBar->addButton(button);
    }
    toolBar->addSeparator();

    colorButton = new BarButton(QStringLiteral("circle.fill"),
                                hostKeys(L10n::t(QStringLiteral("Color · I: cuentagotas · rueda: grosor"))),
                                L10n::t(QStringLiteral("Color")));
    colorButton->swatch = model.color;
    colorButton->widthLabel = BarPlacement::widthText(model.lineWidth);
    connect(colorButton, &QAbstractButton::clicked, this, &OverlayView::showPalette);
    toolBar->addButton(colorButton);

    auto command = [this](const char* symbol, const QString& key, const char* suffix, auto action) {
        const QString label = L10n::t(key);
        auto* button = new BarButton(QString::fromLatin1(symbol), hostKeys(label + QString::fromUtf8(suffix)), label);
        connect(button, &QAbstractButton::clicked, this, action);
        toolBar->addButton(button);
        return button;
    };
    command("arrow.uturn.backward", QStringLiteral("Deshacer"), "  ⌘Z", [this] { undo(); });
    redoButton = command("arrow.uturn.forward", QStringLiteral("Rehacer"), "  ⇧⌘Z · ⌘Y", [this] { redo(); });
    redoButton->setEnabled(false);
    toolBar->addSeparator();
    command("square.and.arrow.down", QStringLiteral("Guardar"), "  ⌘S", [this] { EditorCommands::saveImage(*this); });
    command("printer", QStringLiteral("Imprimir"), "  ⌘P", [this] { EditorCommands::printImage(*this); });
    pinButton =
        command("pin", QStringLiteral("Fijar en la pantalla"), "  ⌘T", [this] { EditorCommands::pinSelection(*this); });
    if (TextReader::available()) {
        textCopy = new TextCopy(*this);
        const QString label = L10n::t(QStringLiteral("Copiar texto"));
        textButton = new BarButton(QStringLiteral("text.viewfinder"), hostKeys(label + QStringLiteral("  ⌘⇧C")), label);
        connect(textButton, &QAbstractButton::clicked, this, [this] { textCopy->start(); });
        textCopy->setButton(textButton);
        toolBar->addButton(textButton);
    }
    command("xmark", QStringLiteral("Cerrar"), "  Esc", [this] { cancel(); });

    copyButton = new BarButton(QStringLiteral("doc.on.doc"), hostKeys(L10n::t(QStringLiteral("Copiar  ⌘C · Intro"))),
                               copyTitle());
    copyButton->label = copyTitle();
    copyButton->keyHint = copyKeyHint();
    copyButton->isPrimary = true;
    copyButton->refresh(false);
    connect(copyButton, &QAbstractButton::clicked, this, [this] { EditorCommands::copyImage(*this); });
    toolBar->addButton(copyButton);

    toolBar->hide();
    toolBar->raise();
}

ColorPalette* OverlayView::openPalette() const { return palette; }

void OverlayView::historyChanged() {
    if (redoButton && redoButton->isEnabled() != history.canRedo()) redoButton->setEnabled(history.canRedo());
}

QRectF OverlayView::shownToolbar() const {
    if (!toolBar || toolBar->isHidden()) return {};
    return ViewCoordinates::fromWidget(QRectF(toolBar->geometry()), height());
}

void OverlayView::repaintBadgesAfterBarMove(const QRectF& before) {
    const QRectF after = shownToolbar();
    if (after == before || !model.selection) return;
    const QRectF& s = *model.selection;
    const bool copied = model.copiedUntil && Clock::now() < *model.copiedUntil;
    const QRectF badgeBefore = sizeBadgeArea(s, shot.scale, copied, bounds(), before);
    const QRectF badgeAfter = sizeBadgeArea(s, shot.scale, copied, bounds(), after);
    if (badgeBefore != badgeAfter) update(outerRegion(badgeBefore) + outerRegion(badgeAfter));
    if (brandHidden(bounds(), s, before) != brandHidden(bounds(), s, after)) update(outerRegion(brandArea(bounds())));
}

void OverlayView::placeBars() {
    halo->update(model.selection);
    const QRectF barBefore = shownToolbar();
    const bool creating = std::holds_alternative<Drag::Creating>(model.drag);
    if (!BarPlacement::shown(model.selection, creating)) {
        toolBar->hide();
        repaintBadgesAfterBarMove(barBefore);
        return;
    }
    toolBar->show();

    const bool compact = BarPlacement::compactCopyButton(width());
    const bool widthLabel = BarPlacement::colourWidthLabel(width());
    const bool separators = BarPlacement::barSeparators(width());
    const bool pinShown = BarPlacement::pinButton(width());
    if (compact == copyButton->label.has_value() || widthLabel != colorButton->widthLabel.has_value()
        || separators != toolBar->separatorsShown() || pinShown == pinButton->isHidden()) {
        toolBar->setSeparatorsShown(separators);
        pinButton->setVisible(pinShown);
        copyButton->label = compact ? std::nullopt : std::optional(copyTitle());
        copyButton->keyHint = compact ? std::nullopt : std::optional(copyKeyHint());
        colorButton->widthLabel = widthLabel ? std::optional(BarPlacement::widthText(model.lineWidth)) : std::nullopt;
        toolBar->layoutButtons();
    }

    const double h = height();
    const BarPlacement::Spot spot = BarPlacement::toolbar(*model.selection, QSizeF(toolBar->size()), bounds());
    barBelow = spot.below;
    const QRectF barView(spot.origin, QSizeF(toolBar->size()));
    toolBar->move(ViewCoordinates::toWidget(barView, h).topLeft().toPoint());

    if (palette) {
        const QRectF button =
            ViewCoordinates::fromWidget(QRectF(colorButton->geometry().translated(toolBar->pos())), h);
        const QPointF origin = BarPlacement::palette(button, QSizeF(palette->size()), barView, barBelow, bounds());
        palette->move(ViewCoordinates::toWidget(QRectF(origin, QSizeF(palette->size())), h).topLeft().toPoint());
        palette->raise();
    }
    repaintBadgesAfterBarMove(barBefore);
}

void OverlayView::fadeBar(std::optional<QPointF> near) {
    const QRectF barView = ViewCoordinates::fromWidget(QRectF(toolBar->geometry()), height());
    toolBar->fadeTo(BarPlacement::fadeTarget(near, barView), BarPlacement::kFadeMs);
}

void OverlayView::refreshColorUI() {
    if (!colorButton) return;
    colorButton->swatch = model.color;
    if (colorButton->widthLabel) colorButton->widthLabel = BarPlacement::widthText(model.lineWidth);
    colorButton->update();
    for (const auto& [tool, button] : toolButtons) {
        button->dotColor = model.color;
        const bool active = model.tool == tool;
        if (button->isActive != active) {
            button->isActive = active;
            button->refresh(false);
        }
        button->update();
    }
    toolBar->layoutButtons();
}

void OverlayView::pickTool(Tool tool) { EditorCommands::toggleTool(*this, tool); }

void OverlayView::showPalette() {
    if (palette) return closePalette();
    auto* opened = new ColorPalette(this);
    opened->selected = model.color;
    QPointer<OverlayView> self(this);
    opened->onPick = [self](const QColor& colour) {
        if (!self) return;
        self->setColor(colour);
        self->closePalette();
    };
    opened->onEyedropper = [self] {
        if (self) self->startPicking();
    };
    palette = opened;
    opened->show();
    placeBars();
}

// The palette is closed from inside its own click handlers: it goes once they have returned.
void OverlayView::closePalette() {
    if (!palette) return;
    palette->hide();
    palette->deleteLater();
    palette = nullptr;
}

void OverlayView::pauseHalo(bool paused) { halo->setPaused(paused); }

void OverlayView::pulseHalo(bool strong) { halo->pulse(strong); }
