#include "Platform/UI/detail/ImageDrawing.h"

#include "Platform/UI/detail/QtBridge.h"

#include <algorithm>

namespace platform::detail {

void drawImageInRect(QPainter& painter, const Image& image, const QRectF& target)
{
    if (image.isEmpty() || target.isEmpty()) return;
    const QImage& pixels = ImageAccess::qImage(image);
    if (!image.isResizable()) {
        painter.drawImage(target, pixels, QRectF(pixels.rect()));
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
