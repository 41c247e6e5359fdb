#include "Platform/UI/detail/TurnedBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::detail {

namespace {

/// Each channel of `pixel` times `factor` / 256.
inline std::uint32_t scaled256(std::uint32_t pixel, std::uint32_t factor)
{
    const std::uint32_t redBlue = ((pixel & 0x00ff00ffu) * factor >> 8) & 0x00ff00ffu;
    const std::uint32_t alphaGreen = ((pixel >> 8 & 0x00ff00ffu) * factor) & 0xff00ff00u;
    return redBlue | alphaGreen;
}

/// `a` and `b` mixed, `b` by `weight` / 256.
inline std::uint32_t mixed256(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    const std::uint32_t other = 256u - weight;
    const std::uint32_t redBlue = (((a & 0x00ff00ffu) * other + (b & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu;
    const std::uint32_t alphaGreen = ((a >> 8 & 0x00ff00ffu) * other + (b >> 8 & 0x00ff00ffu) * weight) & 0xff00ff00u;
    return redBlue | alphaGreen;
}

/// Each channel of `pixel` times `factor` / 255, rounded.
inline std::uint32_t scaled255(std::uint32_t pixel, std::uint32_t factor)
{
    std::uint32_t redBlue = (pixel & 0x00ff00ffu) * factor;
    redBlue = (redBlue + (redBlue >> 8 & 0x00ff00ffu) + 0x00800080u) >> 8 & 0x00ff00ffu;
    std::uint32_t alphaGreen = (pixel >> 8 & 0x00ff00ffu) * factor;
    alphaGreen = (alphaGreen + (alphaGreen >> 8 & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return redBlue | alphaGreen;
}

/// The source's pixel at `x`, `y`, or at the nearest edge beyond them.
inline std::uint32_t texel(const QImage& source, int x, int y)
{
    x = std::clamp(x, 0, source.width() - 1);
    y = std::clamp(y, 0, source.height() - 1);
    return reinterpret_cast<const std::uint32_t*>(source.constScanLine(y))[x];
}

/// Fixed point with 16 bits of fraction.
constexpr double kOne = 65536.0;

}  // namespace

bool blendTurned(QImage& target, const QRegion& pixelsOf, const QImage& source, const QTransform& sourceToDevice, int opacity,
                 double reach)
{
    if (target.format() != QImage::Format_ARGB32_Premultiplied || source.format() != QImage::Format_ARGB32_Premultiplied ||
        sourceToDevice.type() > QTransform::TxShear)
        return false;
    bool invertible = false;
    const QTransform toSource = sourceToDevice.inverted(&invertible);
    if (!invertible) return false;
    if (opacity <= 0 || pixelsOf.isEmpty()) return true;
    const std::uint32_t alpha = static_cast<std::uint32_t>(std::min(opacity, 256));
    const int width = source.width(), height = source.height();
    const qsizetype stride = source.bytesPerLine() / 4;
    const auto* texels = reinterpret_cast<const std::uint32_t*>(source.constBits());
    // Along a row the sampling point steps by the map's first column.
    const auto stepX = static_cast<std::int32_t>(std::lround(toSource.m11() * kOne));
    const auto stepY = static_cast<std::int32_t>(std::lround(toSource.m12() * kOne));
    // Where the source's edge crosses a device pixel, the part of the pixel inside it counts:
    // half a device pixel, in the source's pixels, to either side of the edge.
    const double devicePerSource = std::sqrt(std::abs(sourceToDevice.determinant()));
    if (devicePerSource <= 0.0) return false;
    const auto halfPixel = std::max<std::int64_t>(1, std::llround(0.5 / devicePerSource * kOne));
    const std::int64_t right = std::int64_t(width) << 16, bottom = std::int64_t(height) << 16;
    // Turned and scaled alike in both directions, the disc the pixels lie in stays a disc: each
    // row is walked only across it (its smoothing reaches a pixel further, its edge half one).
    const double dust = 1e-9 * std::max(1.0, devicePerSource);
    const bool conformal = std::abs(sourceToDevice.m11() - sourceToDevice.m22()) < dust &&
                           std::abs(sourceToDevice.m12() + sourceToDevice.m21()) < dust;
    const bool inDisc = reach > 0.0 && conformal;
    const QPointF discCentre = sourceToDevice.map(QPointF(width / 2.0, height / 2.0));
    const double discRadius = (reach + 1.5) * devicePerSource + 1.0;
    const QRect bounds = target.rect();
    for (const QRect& piece : pixelsOf) {
        const QRect rect = piece.intersected(bounds);
        if (rect.isEmpty()) continue;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            int from = rect.left(), to = rect.right();
            if (inDisc) {
                const double dy = y + 0.5 - discCentre.y();
                if (std::abs(dy) >= discRadius) continue;
                const double across = std::sqrt(discRadius * discRadius - dy * dy);
                from = std::max(from, static_cast<int>(std::floor(discCentre.x() - across)));
                to = std::min(to, static_cast<int>(std::ceil(discCentre.x() + across)));
                if (from > to) continue;
            }
            auto* row = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
            // The first pixel's centre in the source's pixel space.
            const QPointF first = toSource.map(QPointF(from + 0.5, y + 0.5));
            auto u = static_cast<std::int64_t>(std::llround(first.x() * kOne));
            auto v = static_cast<std::int64_t>(std::llround(first.y() * kOne));
            for (int x = from; x <= to; ++x, u += stepX, v += stepY) {
                const std::int64_t inside = std::min(std::min(u, right - u), std::min(v, bottom - v));
                if (inside <= -halfPixel) continue;
                // The four pixels around the centre, from the top left one, and the others' weights.
                const std::int64_t sampleX = u - 32768, sampleY = v - 32768;
                const int x0 = static_cast<int>(sampleX >> 16), y0 = static_cast<int>(sampleY >> 16);
                const auto weightX = static_cast<std::uint32_t>(sampleX & 0xffff) >> 8;
                const auto weightY = static_cast<std::uint32_t>(sampleY & 0xffff) >> 8;
                std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
                if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height) {
                    const std::uint32_t* at = texels + y0 * stride + x0;
                    topLeft = at[0];
                    topRight = at[1];
                    bottomLeft = at[stride];
                    bottomRight = at[stride + 1];
                } else {
                    topLeft = texel(source, x0, y0);
                    topRight = texel(source, x0 + 1, y0);
                    bottomLeft = texel(source, x0, y0 + 1);
                    bottomRight = texel(source, x0 + 1, y0 + 1);
                }
                if ((topLeft | topRight | bottomLeft | bottomRight) == 0) continue;
                // Within a plain patch (most of a record) the mix is the pixel itself.
                std::uint32_t pixel = topLeft == topRight && topLeft == bottomLeft && topLeft == bottomRight
                                          ? topLeft
                                          : mixed256(mixed256(topLeft, topRight, weightX), mixed256(bottomLeft, bottomRight, weightX), weightY);
                std::uint32_t share = alpha;
                if (inside < halfPixel) share = static_cast<std::uint32_t>((inside + halfPixel) * alpha / (2 * halfPixel));
                if (share < 256) pixel = scaled256(pixel, share);
                const std::uint32_t coverage = pixel >> 24;
                if (coverage == 255) row[x] = pixel;
                else if (pixel != 0) row[x] = pixel + scaled255(row[x], 255 - coverage);
            }
        }
    }
    return true;
}

}  // namespace platform::detail
