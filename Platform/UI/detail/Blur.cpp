/*
 * Softens images in place and tints copies of them. The blur is separable: each pass averages
 * along the rows and then along the columns with a sliding box, and all passes share one scratch
 * buffer of sums. Both operations work on premultiplied pixels, where the four channels can be
 * averaged independently.
 */
#include "Platform/UI/detail/Blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::detail {

namespace {

// One box pass along a line of `count` pixels `stride` apart, each pixel four bytes.
void boxLine(std::uint8_t* first, int count, int stride, int half, std::vector<int>& sums)
{
    const int window = 2 * half + 1;
    sums.assign(static_cast<std::size_t>(count) * 4, 0);
    for (int channel = 0; channel < 4; ++channel) {
        int running = 0;
        const auto at = [&](int index) -> int {
            if (index < 0 || index >= count) return 0;   // beyond the edge lies transparency
            return first[static_cast<std::ptrdiff_t>(index) * stride + channel];
        };
        // Starts with the window around pixel 0; each later step adds the pixel entering and
        // subtracts the one leaving, so the cost does not grow with the box size.
        for (int index = -half; index <= half; ++index) running += at(index);
        for (int index = 0; index < count; ++index) {
            sums[static_cast<std::size_t>(index) * 4 + channel] = running;
            running += at(index + half + 1) - at(index - half);
        }
    }
    // Written back only now, because the window still reads original pixels behind the current
    // one. Adding half the window rounds to nearest: 1020 over 7 gives 146.
    for (int index = 0; index < count; ++index)
        for (int channel = 0; channel < 4; ++channel)
            first[static_cast<std::ptrdiff_t>(index) * stride + channel] =
                static_cast<std::uint8_t>((sums[static_cast<std::size_t>(index) * 4 + channel] + window / 2) / window);
}

}  // namespace

void blurImage(QImage& image, double radius)
{
    // Written as a negation so that a NaN radius returns too.
    if (!(radius > 0.0) || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three passes of a box of width w spread an edge over about 1.5 w.
    const int half = std::max(1, static_cast<int>(std::lround(radius / 3.0)));
    std::vector<int> sums;
    const int width = image.width(), height = image.height();
    // Rows are stepped by their length in bytes, which may include padding.
    const int rowStride = static_cast<int>(image.bytesPerLine());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) boxLine(image.scanLine(y), width, 4, half, sums);
        for (int x = 0; x < width; ++x) boxLine(image.bits() + static_cast<std::ptrdiff_t>(x) * 4, height, rowStride, half, sums);
    }
}

QImage colorized(const QImage& image, const QColor& color)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

}  // namespace platform::detail
