/*
 * Compares packed colours channel by channel and builds the pixel checks on that one comparison.
 * The single-pixel check turns a mismatch into a message with both colours in hex, while the
 * bounds search uses the comparison to tell drawn pixels from the background.
 */
#include "Support/PixelProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qbtest {

bool colorsNear(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    // Goes through all four bytes, so alpha must be within the tolerance as well.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

std::string hexColor(std::uint32_t argb)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

::testing::AssertionResult pixelNear(const platform::Image& image, int x, int y, std::uint32_t expected, int tolerance)
{
    const std::uint32_t actual = image.pixelAt(x, y);
    if (colorsNear(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << hexColor(actual) << ", expected "
                                         << hexColor(expected);
}

platform::Rect inkBounds(const platform::Image& image, std::uint32_t background, int threshold)
{
    // The box starts inside out, so the first differing pixel sets all four edges, and `right`
    // stays -1 when there is none.
    int left = image.pixelWidth(), top = image.pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (!colorsNear(image.pixelAt(x, y), background, threshold)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    // Both edges are inclusive, hence the + 1: ink in columns 3 to 5 gives a left of 3 and a width
    // of 3.
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left + 1),
            static_cast<double>(bottom - top + 1)};
}

}  // namespace qbtest
