#pragma once
// Inside the platform layer only.
#include <QImage>

namespace platform::detail {

/// Blurs a premultiplied image in place so that an edge spreads over about `radius` pixels
/// each way (three box passes, close to a Gaussian).
void blurImage(QImage& image, double radius);

/// A copy of `image` with every pixel's coverage kept and its colour replaced by `color`.
QImage colorized(const QImage& image, const QColor& color);

}  // namespace platform::detail
