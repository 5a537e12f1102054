#pragma once

#include <QImage>
#include <QRectF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class QPainter;
class ScrimBand;

// The lowest layer of the editor's drawing: the frozen capture, with the scrim over everything
// outside the selection. Like every layer (SelectionChrome.h, Badges.h) it takes a painter whose
// transform maps view coordinates (points, y up) to the device, as in AnnotationPainter.h, and the
// part of the view being repainted (dirty, view coordinates): a piece entirely outside it paints
// nothing, so a small invalidation stays cheap on a 5K display.

// What can be prepared once per capture: the capture as drawn (sharing the capture's pixels) and
// one handle disc with its shadow at the display's pixel density (the handle carries the display's
// scale as its device pixel ratio). The picture under the scrim is not kept: it is made as it is
// painted, which costs no more than copying a prepared one and needs no second frame-sized buffer.
struct DrawingCache {
    QImage clear;
    QImage handle;
    double scale = 1.0;
};
DrawingCache prepareDrawing(const QImage& capture, double scale);

// The frozen capture with the scrim over everything outside the selection (all of it without a
// selection), only within dirty. Where the painter maps capture pixels one to one onto the pixels
// of an image (the window's backing store), they are written straight into it, large areas by
// several threads; elsewhere they are drawn through the painter.
// With a band, the dimmed pixels around the selection come from the ring it keeps (ScrimBand.h).
void paintBackdrop(QPainter& p, const DrawingCache& cache, const std::optional<QRectF>& selection, const QRectF& dirty,
                   double viewHeight, ScrimBand* band = nullptr);

// The pixels `from` of the capture under the scrim, written at `to` (its size) in target.
void writeScrim(const QImage& capture, const QRect& from, QImage& target, QPoint to);

// The scrim's arithmetic on raw 32-bit pixels (B, G, R, A in memory): premultiplied source-over of
// the tint, result = tint + channel × (1 − tint alpha), rounded as Qt rounds; opaque forces the
// alpha of every pixel to 255. dim works 16 bytes at a time in vector registers (SSE2, which every
// x86-64 has) and byte by byte on what is left; in and out must not overlap.
struct ScrimBytes {
    ScrimBytes(QRgb premultipliedTint, bool opaque);
    void dim(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes) const;

    std::array<std::uint8_t, 16> tint{};
    std::array<std::uint8_t, 16> set{};
    std::uint16_t keep;
};
