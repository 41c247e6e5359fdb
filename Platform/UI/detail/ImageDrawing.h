#pragma once
// Inside the platform layer only.
#include "Platform/UI/Image.h"

#include <QPainter>
#include <QRectF>

namespace platform::detail {

/// Draws `image` into `target` (in the painter's user space) with its top row at the top; a
/// resizable image keeps its caps at their point sizes and stretches the rest.
void drawImageInRect(QPainter& painter, const Image& image, const QRectF& target);

/// Draws a round picture (square, its pixels within the inscribed disc) that the painter's
/// transform turns (alike in both directions, by no quarter turn): the ring of it that looks
/// the same at every turn upright, copied like an unturned picture, and only what lies inside
/// and outside that ring turned, each device pixel by one of the three. False, drawing
/// nothing, where the picture has no such ring or the transform does not turn it so.
bool drawTurnedRoundPicture(QPainter& painter, const Image& image, const QRectF& target);

/// Draws all of `pixels` into `target` (in the painter's user space). Where the painter's
/// transform only scales, mirrors or turns by quarter turns, the pixels are turned first and
/// drawn upright, so that unscaled drawing copies them exactly. Given the image the pixels
/// are of, the turned and resampled pixels are kept with it for the next drawing.
void drawPixelsExactly(QPainter& painter, const QImage& pixels, const QRectF& target, const Image* source = nullptr);

}  // namespace platform::detail
