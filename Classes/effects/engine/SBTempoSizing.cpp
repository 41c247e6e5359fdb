/*
 * Scales the frames of one beat at the slowest tempo by the beat count; ceil gives a fractional
 * last frame room.
 */
#include "Classes/effects/engine/SBTempoSizing.h"

#include "Classes/effects/engine/SBQuibLib.h"

#include <cmath>

std::uint32_t sbFramesAtSlowestTempo(float sampleRate, double beats) noexcept
{
    return static_cast<std::uint32_t>(std::ceil(static_cast<double>(sampleRate) * 60.0 / SBQuibLib::kSlowestTempo * beats));
}
