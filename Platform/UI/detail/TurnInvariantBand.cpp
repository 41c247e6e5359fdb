#include "Platform/UI/detail/TurnInvariantBand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform::detail {

namespace {

/// Largest difference of a channel (0–255) a pixel may show against the picture turned: the
/// smoothing of a turned drawing changes fine rings by about as much.
constexpr int kTolerance = 12;

/// The picture's premultiplied channels at `x`, `y` (pixel centres at half pixels), smoothed
/// as a turned drawing samples it; transparent outside.
std::array<double, 4> sampleAt(const QImage& image, double x, double y)
{
    const double fx = x - 0.5, fy = y - 0.5;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    std::array<double, 4> sum{};
    const auto add = [&](int px, int py, double weight) {
        if (px < 0 || py < 0 || px >= image.width() || py >= image.height() || weight == 0.0) return;
        const QRgb pixel = reinterpret_cast<const QRgb*>(image.constScanLine(py))[px];
        sum[0] += weight * qRed(pixel);
        sum[1] += weight * qGreen(pixel);
        sum[2] += weight * qBlue(pixel);
        sum[3] += weight * qAlpha(pixel);
    };
    add(x0, y0, (1.0 - tx) * (1.0 - ty));
    add(x0 + 1, y0, tx * (1.0 - ty));
    add(x0, y0 + 1, (1.0 - tx) * ty);
    add(x0 + 1, y0 + 1, tx * ty);
    return sum;
}

}  // namespace

std::optional<TurnInvariantBand> findTurnInvariantBand(const QImage& pixels)
{
    const int side = pixels.width();
    if (pixels.isNull() || side != pixels.height() || side < 8) return std::nullopt;
    const QImage image = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double centre = side / 2.0;
    const int rings = static_cast<int>(std::ceil(centre)) + 2;
    // Whether some pixel at each whole radius changes as the picture turns.
    std::vector<bool> turns(static_cast<std::size_t>(rings), false);
    constexpr std::array<double, 3> kDegrees{13.7, 71.3, 157.9};   // no pattern repeats at all three
    std::array<std::pair<double, double>, 3> turn{};
    for (std::size_t i = 0; i < kDegrees.size(); ++i)
        turn[i] = {std::cos(kDegrees[i] * std::numbers::pi / 180.0), std::sin(kDegrees[i] * std::numbers::pi / 180.0)};
    for (int y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const double dy = y + 0.5 - centre;
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - centre;
            const auto ring = static_cast<std::size_t>(std::hypot(dx, dy));
            if (ring >= turns.size() || turns[ring]) continue;
            const std::array<int, 4> here{qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x])};
            for (const auto& [c, s] : turn) {
                const std::array<double, 4> turned = sampleAt(image, centre + dx * c - dy * s, centre + dx * s + dy * c);
                bool differs = false;
                for (std::size_t k = 0; k < 4; ++k) differs = differs || std::abs(turned[k] - here[k]) > kTolerance;
                if (differs) {
                    turns[ring] = true;
                    break;
                }
            }
        }
    }
    // The longest run of radii at which nothing changes.
    int bestStart = 0, bestLength = 0;
    for (int start = 0; start < rings;) {
        if (turns[static_cast<std::size_t>(start)]) {
            ++start;
            continue;
        }
        int end = start;
        while (end < rings && !turns[static_cast<std::size_t>(end)]) ++end;
        if (end - start > bestLength) {
            bestStart = start;
            bestLength = end - start;
        }
        start = end;
    }
    if (bestLength < centre / 4.0) return std::nullopt;
    return TurnInvariantBand{double(bestStart), double(std::min(bestStart + bestLength, rings))};
}

}  // namespace platform::detail
