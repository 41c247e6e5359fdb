#pragma once
// Inside the platform layer only.
#include <QImage>

#include <optional>

namespace platform::detail {

/// The widest ring of a square, round picture (a record, a platter) that looks the same at
/// every turn: radii in the picture's pixels from its centre. Drawn upright there, it shows
/// what turning it would, within the smoothing of a turned drawing (a few levels on fine
/// rings); what lies inside and outside the ring (a label's mark, a rim's dots) has to turn.
struct TurnInvariantBand {
    double inner = 0.0;
    double outer = 0.0;
};

/// The band of `pixels` (premultiplied ARGB, square), found by comparing the picture with
/// itself turned by a few unrelated angles; none where no ring of at least a quarter of the
/// radius stays the same.
std::optional<TurnInvariantBand> findTurnInvariantBand(const QImage& pixels);

}  // namespace platform::detail
