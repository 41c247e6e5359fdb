/*
 * Turns a beat position into the wait, in whole frames, until an effect may start on its grid.
 */
#include "Classes/effects/engine/SBGridPoint.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <cmath>

QB_REALTIME double gridBeats(SBGrid grid) noexcept
{
    switch (grid) {
    case SBGrid::quarterBeat: return 0.25;
    case SBGrid::halfBeat: return 0.5;
    case SBGrid::beat: return 1.0;
    case SBGrid::twoBeats: return 2.0;
    case SBGrid::fourBeats: return 4.0;
    }
    return 1.0;
}

QB_REALTIME std::uint32_t framesToNextGridPoint(const SBSystemInfo& timing, double position, SBGrid grid) noexcept
{
    const double beats = gridBeats(grid);
    // Grids per beat and beats per grid are powers of two, so both scalings are exact.
    double f = position * (1.0 / beats);
    f -= std::trunc(f);
    f -= std::trunc(f);
    if (f == 0.0 || !std::isfinite(f)) return 0;
    // Position 5.5 on fourBeats gives f = 0.375, so 0.625 x 4 = 2.5 beats remain: 60000 frames at
    // 24000 per beat.
    const double frames = (1.0 - f) * static_cast<double>(timing.framesPerBeat()) * beats;
    return frames < 4294967295.0 ? static_cast<std::uint32_t>(frames) : 4294967295u;
}
