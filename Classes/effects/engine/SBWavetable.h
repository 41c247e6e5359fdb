#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstddef>
#include <span>

/// The engine's six single-cycle waveforms of 1024 samples, each closed by a 1025th sample
/// equal to the first, with a difference table (entry i = sample i+1 - sample i, entry 1024 =
/// entry 0) for linear reading. 0 falling ramp with a slight curve, 1 sine, 2 square with
/// droop, 3 rounded triangle, 4 square with rounded edges and droop, 5 rounded falling wave.
/// Built while the program loads, then read-only; any thread.
inline constexpr std::size_t kWavetableCount = 6;
inline constexpr std::size_t kWavetableLength = 1024;

/// Samples of waveform `index` (clamped to 0..5).
QB_REALTIME std::span<const float, kWavetableLength + 1> wavetableSamples(std::size_t index) noexcept;
/// Differences of waveform `index` (clamped to 0..5).
QB_REALTIME std::span<const float, kWavetableLength + 1> wavetableDifferences(std::size_t index) noexcept;
