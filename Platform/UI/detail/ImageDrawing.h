#pragma once
// Inside the platform layer only.
#include "Platform/UI/Image.h"

#include <QPainter>
#include <QRectF>

namespace platform::detail {

/// Draws `image` into `target` (in the painter's user space) with its top row at the top; a
/// resizable image keeps its caps at their point sizes and stretches the rest.
void drawImageInRect(QPainter& painter, const Image& image, const QRectF& target);

/// Draws all of `pixels` into `target` (in the painter's user space). Where the painter's
/// transform only scales, mirrors or turns by quarter turns, the pixels are turned first and
/// drawn upright, so that unscaled drawing copies them exactly. Given the image the pixels
/// are of, the turned and resampled pixels are kept with it for the next drawing.
void drawPixelsExactly(QPainter& painter, const QImage& pixels, const QRectF& target, const Image* source = nullptr);

}  // namespace platform::detail
