#include "Pellucor/look/VQTImageExtensions.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

/// One premultiplied 8-bit channel of the colour laid over a pixel where the pixel has
/// coverage: colour × coverage + pixel × (1 − colour's alpha).
std::uint8_t tintChannelAtop(double colour, double colourAlpha, std::uint8_t pixel, std::uint8_t coverage)
{
    const double value = colour * colourAlpha * coverage + pixel * (1.0 - colourAlpha);
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

platform::Ref<platform::Image> tintedImageWithColor(const platform::Image& image, const platform::Color& color)
{
    const double scale = platform::DeviceProfile::current().screenScale;
    const platform::Size points = image.size();
    const auto context = image.isEmpty() ? nullptr : platform::GraphicsContext::makeBitmap(points.width * scale, points.height * scale);
    if (!context) return platform::make<platform::Image>();
    context->drawImage(image, {0, 0, points.width * scale, points.height * scale});
    // The colour goes on top of what is drawn, in the receiver's coverage only (memory order
    // blue, green, red, alpha; premultiplied).
    const double alpha = color.alpha();
    for (int y = 0; y < context->pixelHeight(); ++y) {
        std::vector<std::uint8_t> row = context->rowBytes(y);
        for (std::size_t x = 0; x + 3 < row.size(); x += 4) {
            const std::uint8_t coverage = row[x + 3];
            row[x + 0] = tintChannelAtop(color.blue(), alpha, row[x + 0], coverage);
            row[x + 1] = tintChannelAtop(color.green(), alpha, row[x + 1], coverage);
            row[x + 2] = tintChannelAtop(color.red(), alpha, row[x + 2], coverage);
        }
        context->setRowBytes(y, row);
    }
    return context->makeImage(scale);
}
