/*
 * Turns the layer's bounds and contents scale into a storage size, computed anew on each call, so
 * a change of either shows in the next query. Presented pixels become the layer's contents and are
 * counted.
 */
#include "Platform/GL/GLLayer.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& GLLayer::staticClassInfo()
{
    static const auto info = ClassInfo::describe<GLLayer>("GLLayer", Layer::staticClassInfo());
    return info;
}

namespace {

int storageSide(double points, double scale)
{
    const double pixels = std::round(points * scale);
    // NaN and infinity also end up as 1. The upper clamp comes before the cast because converting
    // a double beyond int's range is undefined. For example, 100.4 points at scale 2 give 201
    // pixels.
    if (!std::isfinite(pixels) || pixels < 1.0) return 1;
    return static_cast<int>(std::min(pixels, double(Image::kLargestSide)));
}

}  // namespace

void GLLayer::setContentsScale(double scale)
{
    _contentsScale = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

int GLLayer::pixelWidth() const noexcept
{
    return storageSide(bounds().width, _contentsScale);
}

int GLLayer::pixelHeight() const noexcept
{
    return storageSide(bounds().height, _contentsScale);
}

void GLLayer::presentPixels(Ref<Image> pixels)
{
    ++_presentedFrames;
    setContents(std::move(pixels));
}

}  // namespace platform
