/*
 * Builds each result from the image class's own scaling and centre-cropping steps, leaving the
 * source picture as it was.
 */
#include "Pellucor/look/QBTImageExtensions.h"

#include "Platform/Foundation/DeviceProfile.h"

#include <algorithm>
#include <cmath>

platform::Ref<platform::Image> imageScaledToSize(const platform::Image& image, platform::Size points)
{
    // At the screen's scale, a size in points names the bitmap's pixels.
    const double scale = platform::DeviceProfile::current().screenScale;
    // A request for 40.2 by 30 points becomes 41 by 30, which at a screen scale of 2 is a bitmap
    // of 82 by 60 pixels.
    return image.withScale(scale)->scaledToSize({std::ceil(points.width), std::ceil(points.height)});
}

platform::Ref<platform::Image> imageCroppedToSize(const platform::Image& image, platform::Size size)
{
    return image.croppedToCenter(static_cast<int>(size.width), static_cast<int>(size.height));
}

platform::Ref<platform::Image> imageCroppedToSquare(const platform::Image& image, int side)
{
    const int width = image.pixelWidth(), height = image.pixelHeight();
    // Returns an empty image, not null, and keeps a zero width or height out of the division
    // below.
    if (image.isEmpty() || side <= 0) return platform::make<platform::Image>();
    if (width >= side && height >= side) return image.croppedToCenter(side, side);
    // The shorter edge sets the factor: for a 100 by 50 picture and a side of 80 it is 1.6, giving
    // 160 by 80 before the crop. Rounding up and the lower bound of `side` keep either edge from
    // falling short.
    const double factor = static_cast<double>(side) / std::min(width, height);
    const auto covering = image.withScale(1.0)->scaledToSize({std::max<double>(side, std::ceil(width * factor)),
                                                             std::max<double>(side, std::ceil(height * factor))});
    return covering->croppedToCenter(side, side);
}
