#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstdint>

class SBSystemInfo;

/// The grids an engine effect can start on, in beats; the values are the quantise settings 1..5.
enum class SBGrid : std::int32_t { quarterBeat = 1, halfBeat = 2, beat = 3, twoBeats = 4, fourBeats = 5 };

/// The grid's length in beats.
QB_REALTIME double gridBeats(SBGrid grid) noexcept;

/// Frames from beat position `position` to the next multiple of `grid`, at the timing block's
/// frames per beat; 0 when the position lies on the grid (or is not a number). Any thread.
QB_REALTIME std::uint32_t framesToNextGridPoint(const SBSystemInfo& timing, double position, SBGrid grid) noexcept;
