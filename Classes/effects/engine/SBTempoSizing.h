#pragma once
#include <cstdint>

/// Frames that `beats` beats last at the slowest tempo an effect host follows, at `sampleRate`,
/// rounded up: tempo-synced effects size their buffers by it at construction so that no tempo
/// change ever needs more room.
std::uint32_t sbFramesAtSlowestTempo(float sampleRate, double beats) noexcept;
