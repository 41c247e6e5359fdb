#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The musical scales of the engine: 34 rows of 13 ascending semitone offsets from the root,
/// reaching into the next octave. Constant data; any thread.
inline constexpr std::int32_t kScaleCount = 34;

/// The nearest note of scale `scale` at or below `note` within its octave; an unknown scale
/// leaves the note as it is.
QB_REALTIME std::uint32_t scaleNote(std::uint32_t note, std::int32_t scale) noexcept;
/// The scale's name; "undefined" for an unknown scale.
const char* scaleName(std::int32_t scale) noexcept;
