#pragma once

#include "editor/Annotation.h"
#include "editor/ScreenShot.h"
#include "encoding/RowSource.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>
#include <vector>

// The off-screen rendering of a selection that copy, save and print share, and the copy itself.
namespace Export {

// The capture pixels under a selection in view coordinates (points, y up) of a view of the given
// height: expanded outwards to whole pixels and kept inside the image. Empty when nothing is left.
QRect sourcePixels(const QRectF& selection, double scale, double viewHeight, const QSize& imageSize);

// The painter transform from view coordinates to the pixels of an image cut out of the capture at
// `source`: the screen's own mapping shifted by a whole number of pixels, so that every mark (and
// every pixelated block) falls on exactly the pixels it covers on screen.
QTransform viewToPixels(const QRect& source, double scale, double viewHeight);

// The selection at the capture's full pixel resolution: the undimmed capture pixels with the
// annotations (given in painting order) painted over them, cut at the image's edge, and no
// chrome. Its device pixel ratio is the capture's scale, so its logical size is the selection's
// size in points, and its density says so to whoever reads the file (72 dots per inch a point).
// Nothing when the selection is narrower or lower than 1 point or lies off the capture.
std::optional<QImage> renderSelection(const ScreenShot& shot, const QRectF& selection,
                                      const std::vector<const Annotation*>& marks);

// The same picture as rows for an encoder. Where the selection is most of the capture, the rows
// are the capture's own pixels with patches where the marks are: only the parts the marks cover
// are copied and painted on, instead of the whole selection.
std::optional<RowSource> renderSelectionRows(const ScreenShot& shot, const QRectF& selection,
                                             const std::vector<const Annotation*>& marks);

// What a copy did, for the log and for the editor to react.
struct CopyOutcome {
    QSize pixels;
    qsizetype pngBytes = 0;
    bool written = false;  // whether the clipboard took the content
};

// Makes the image the clipboard's one entry, as "image/png" and "image/tiff": claimed first, then
// encoded, so that a paste asked for at once waits only for the encoding (see ::copyToClipboard).
// Nothing when the image cannot be encoded (the clipboard then untouched, unless the encoding
// failed after the claim, which leaves it empty).
std::optional<CopyOutcome> copyToClipboard(const QImage& image);

// The copy of a selection: the clipboard claimed first, then the selection rendered (as
// renderSelectionRows does) and encoded, so that the claim is made at once and a paste asked for
// meanwhile waits for the picture (see ::copyToClipboard). Nothing, with the clipboard untouched,
// when there is nothing to render or it cannot be encoded.
std::optional<CopyOutcome> copySelection(const ScreenShot& shot, const QRectF& selection,
                                         const std::vector<const Annotation*>& marks);

// The copy of a selection made ahead (see CopyInAdvance), its PNG and rows, as the clipboard's one
// entry.
std::optional<CopyOutcome> copyEncoded(QByteArray png, RowSource rows);

// "copiado 200x100 png=1234 -> OK", or "-> FALLO" when the clipboard refused the content.
QString copyLogLine(const CopyOutcome& outcome);

}  // namespace Export
