#include "Platform/UI/detail/ImageDrawing.h"

#include "Platform/UI/detail/QtBridge.h"

#include <algorithm>
#include <cmath>

namespace platform::detail {

void drawPixelsExactly(QPainter& painter, const QImage& pixels, const QRectF& target)
{
    // Turns by quarter turns leave rounding dust in the matrix: snap it away.
    const auto snap = [](double value) { return std::abs(value) < 1e-9 ? 0.0 : value; };
    const QTransform given = painter.transform();
    const QTransform full(snap(given.m11()), snap(given.m12()), snap(given.m21()), snap(given.m22()), given.dx(), given.dy());
    const bool straight = full.m12() == 0.0 && full.m21() == 0.0;
    const bool quarter = full.m11() == 0.0 && full.m22() == 0.0;
    if (full.type() > QTransform::TxRotate || (!straight && !quarter)) {
        painter.drawImage(target, pixels, QRectF(pixels.rect()));
        return;
    }
    const auto sign = [](double value) { return value > 0.0 ? 1.0 : value < 0.0 ? -1.0 : 0.0; };
    const QTransform orientation(sign(full.m11()), sign(full.m12()), sign(full.m21()), sign(full.m22()), 0.0, 0.0);
    QImage oriented = orientation.isIdentity() ? pixels : pixels.transformed(orientation);
    oriented.setDevicePixelRatio(1.0);   // placed by pixels below, whatever its scale
    const QRectF device = full.mapRect(target);
    painter.save();
    painter.resetTransform();
    const QRect whole = device.toRect();
    if (QRectF(whole) == device && !whole.isEmpty()) {
        // On whole pixels: scale the pixels themselves (an axis that keeps its size keeps its
        // pixels exactly) and copy them.
        const bool sameSize = whole.size() == oriented.size();
        const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(whole.topLeft(), sameSize ? oriented
                                                    : oriented.scaled(whole.size(), Qt::IgnoreAspectRatio,
                                                                      smooth ? Qt::SmoothTransformation : Qt::FastTransformation));
    } else {
        painter.drawImage(device, oriented, QRectF(oriented.rect()));
    }
    painter.restore();
}

void drawImageInRect(QPainter& painter, const Image& image, const QRectF& target)
{
    if (image.isEmpty() || target.isEmpty()) return;
    const QImage& pixels = ImageAccess::qImage(image);
    if (!image.isResizable()) {
        drawPixelsExactly(painter, pixels, target);
        return;
    }
    const EdgeInsets caps = image.capInsets();
    const double scale = image.scale();
    const double width = pixels.width(), height = pixels.height();
    // Caps never overlap, in the source or in the target.
    const double left = std::min(caps.left, image.size().width / 2.0), right = std::min(caps.right, image.size().width - left);
    const double top = std::min(caps.top, image.size().height / 2.0), bottom = std::min(caps.bottom, image.size().height - top);
    const double targetLeft = std::min(left, target.width() / 2.0), targetRight = std::min(right, target.width() - targetLeft);
    const double targetTop = std::min(top, target.height() / 2.0), targetBottom = std::min(bottom, target.height() - targetTop);
    const double sourceX[] = {0.0, left * scale, width - right * scale, width};
    const double sourceY[] = {0.0, top * scale, height - bottom * scale, height};
    const double targetX[] = {target.left(), target.left() + targetLeft, target.right() - targetRight, target.right()};
    const double targetY[] = {target.top(), target.top() + targetTop, target.bottom() - targetBottom, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF source(sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                                sourceY[row + 1] - sourceY[row]);
            const QRectF into(targetX[column], targetY[row], targetX[column + 1] - targetX[column],
                              targetY[row + 1] - targetY[row]);
            if (source.width() <= 0.0 || source.height() <= 0.0 || into.width() <= 0.0 || into.height() <= 0.0) continue;
            painter.drawImage(into, pixels, source);
        }
    }
}

}  // namespace platform::detail
