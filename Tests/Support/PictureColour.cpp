/*
 * Scans a button's normal-state picture and compares its fully opaque pixels with one colour,
 * stopping at the first mismatch.
 */
#include "Support/PictureColour.h"

#include "Platform/UI/Image.h"

#include <cmath>
#include <cstdint>

namespace qbtest {

bool pictureIsIn(const platform::Button& button, const platform::Color& colour)
{
    const platform::Ref<platform::Image> picture = button.imageForState(platform::ControlState::normal);
    if (!picture) return false;
    // With 0.5 wanted the target is 127.5, so channel values 125 to 130 pass.
    const auto near = [](std::uint32_t channel, double wanted) { return std::abs(static_cast<double>(channel) - wanted * 255.0) <= 3.0; };
    int opaque = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y)
        for (int x = 0; x < picture->pixelWidth(); ++x) {
            const std::uint32_t pixel = picture->pixelAt(x, y);
            // Partly transparent pixels, such as smoothed edges, are not judged.
            if ((pixel >> 24) != 0xFF) continue;
            ++opaque;
            if (!near((pixel >> 16) & 0xFF, colour.red()) || !near((pixel >> 8) & 0xFF, colour.green()) || !near(pixel & 0xFF, colour.blue()))
                return false;
        }
    // A picture without an opaque pixel has shown no colour, so it does not count as a match.
    return opaque > 0;
}

}  // namespace qbtest
