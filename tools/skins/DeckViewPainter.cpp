#include "DeckViewPainter.h"

#include "Classes/core/HsvF.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

std::uint32_t argbOf(const RgbF& colour, float alpha = 1.0f)
{
    const auto channel = [](float value) { return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    return channel(alpha) << 24 | channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
}

/// A picture of `width` × `height` pixels whose colour at (x, y) (y from the bottom, both 0 to
/// 1 at the pixel centres) `colourAt` gives.
platform::Ref<platform::Image> table(int width, int height, double scale,
                                     const std::function<std::uint32_t(double x, double y)>& colourAt)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(colourAt((column + 0.5) / width, 1.0 - (row + 0.5) / height));
    return platform::Image::fromPixels(width, height, pixels, scale);
}

/// The waveform's colour for a hue: a little lighter towards the middle of a band.
RgbF bandColour(double hue, double brightness)
{
    return QBHsvFToRgbF(QBHsvFMake(static_cast<float>(hue), 0.82f, static_cast<float>(brightness), 1.0f));
}

/// One LED: a rounded body half the picture's height, centred, so that LEDs set 0.6 of a
/// picture apart stand clear of each other.
platform::Ref<platform::Image> led(std::uint32_t argb, double scale)
{
    const double width = 8.0 * scale, height = 5.0 * scale;
    const auto context = platform::GraphicsContext::makeBitmap(width, height);
    context->setFillColor(*platform::Color::fromARGB(argb));
    context->fillPath(platform::Path::roundedRect({0.5 * scale, 1.25 * scale, width - scale, 2.5 * scale}, 0.5 * scale));
    return context->makeImage(scale);
}

/// The mono meter strip: 25 LEDs 3 points tall on a 4-point pitch, the two top ones the clip
/// LEDs; lit or all dark.
platform::Ref<platform::Image> meterStrip(bool lit, double scale)
{
    const double width = 10.0 * scale, height = 99.0 * scale;
    const auto context = platform::GraphicsContext::makeBitmap(width, height);
    for (int i = 0; i < 25; ++i) {
        std::uint32_t colour = 0xFF2C3036;
        if (lit) colour = i >= 23 ? 0xFFFF3B30 : (i >= 18 ? 0xFFFFCC00 : 0xFF33D17A);
        context->setFillColor(*platform::Color::fromARGB(colour));
        context->fillRect({scale, 4.0 * i * scale, width - 2.0 * scale, 3.0 * scale});
    }
    return context->makeImage(scale);
}

}  // namespace

std::vector<std::string> DeckViewPainter::files()
{
    return {"led-green.png",        "led-off.png",       "led-red.png",           "telm-metering-full.png",
            "telm-metering-empty.png", "maske-detail7-GL.png", "maske-detail7-GL_new.png", "maskeWhite.png",
            "maske-detail.png",     "QBWaveformNoiseImage.jpg", "QBWaveformOverlayImage.jpg"};
}

platform::Ref<platform::Image> DeckViewPainter::draw(const std::string& file, double scale)
{
    const int s = static_cast<int>(scale);
    if (file == "led-green.png") return led(0xFF33D17A, scale);
    if (file == "led-off.png") return led(0xFF2C3036, scale);
    if (file == "led-red.png") return led(0xFFFF3B30, scale);
    if (file == "telm-metering-full.png") return meterStrip(true, scale);
    if (file == "telm-metering-empty.png") return meterStrip(false, scale);
    if (file == "maske-detail7-GL.png" || file == "maske-detail.png") {
        // Rows: hue × 1.5 from the bottom; across: from the band's bottom edge to its top edge.
        const int side = file == "maske-detail7-GL.png" ? 64 * s : 32 * s;
        return table(side, side, scale, [](double x, double y) {
            const double hue = std::min(y, 0.9) / 1.5;
            const double centre = 1.0 - std::pow(std::fabs(2.0 * x - 1.0), 2.0);
            return argbOf(bandColour(hue, 0.62 + 0.38 * centre));
        });
    }
    if (file == "maske-detail7-GL_new.png") {
        // Columns: hue across; the upper half from a bar's root (the middle) to its tip.
        return table(64 * s, 32 * s, scale, [](double x, double y) {
            const double tip = std::clamp(2.0 * y - 1.0, 0.0, 1.0);
            return argbOf(bandColour(x, 1.0 - 0.35 * tip));
        });
    }
    if (file == "maskeWhite.png") {
        return table(8 * s, 32 * s, scale, [](double, double y) {
            const double tip = std::clamp(2.0 * y - 1.0, 0.0, 1.0);
            return argbOf({0.92f, 0.93f, 0.95f, 1.0f}, static_cast<float>(1.0 - 0.4 * tip));
        });
    }
    if (file == "QBWaveformNoiseImage.jpg") {
        return table(64 * s, 64 * s, scale, [](double x, double y) {
            // A fixed hash of the position: grain without a random source.
            const auto grain = static_cast<float>(std::fmod(std::sin(x * 12.9898e3 + y * 78.233e3) * 43758.5453, 1.0));
            const float level = 0.75f + 0.2f * std::fabs(grain);
            return argbOf({level, level, level, 1.0f});
        });
    }
    if (file == "QBWaveformOverlayImage.jpg") {
        return table(16 * s, 16 * s, scale, [](double, double y) {
            const float level = y > 0.5 ? 0.9f : 0.6f;
            return argbOf({level, level, level, 1.0f});
        });
    }
    return nullptr;
}
