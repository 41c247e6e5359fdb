/*
 * Keeps one tiny image, made and given its text resolution on first use.
 */
#include "Platform/UI/detail/TextDevice.h"

namespace platform::detail {

QImage& textDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        prepareForText(image);
        return image;
    }();
    return device;
}

}  // namespace platform::detail
