#include "Support/PixelProbe.h"

#include <cstdio>
#include <cstdlib>

namespace qbtest {

bool colorsNear(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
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

}  // namespace qbtest
