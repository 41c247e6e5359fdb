#pragma once
#include <chrono>
#include <cmath>
#include <compare>
#include <cstdint>

namespace platform {

/// A span of time in seconds: std::chrono's own duration over a double, so that conversions to
/// and from the clocks' durations and the arithmetic come with it. Use `.count()` only where a
/// fixed property name calls for a plain number.
using Seconds = std::chrono::duration<double>;

/// A number of audio frames: one value per channel, never interleaved samples.
struct FrameCount {
    std::int64_t value = 0;

    constexpr auto operator<=>(const FrameCount&) const = default;
    constexpr FrameCount operator+(FrameCount other) const noexcept { return {value + other.value}; }
    constexpr FrameCount operator-(FrameCount other) const noexcept { return {value - other.value}; }
};

/// A musical length or position in beats of the track's tempo.
struct Beats {
    double value = 0.0;

    constexpr auto operator<=>(const Beats&) const = default;
    constexpr Beats operator+(Beats other) const noexcept { return {value + other.value}; }
    constexpr Beats operator-(Beats other) const noexcept { return {value - other.value}; }
};

/// The frames `time` lasts at `sampleRate` (Hz), rounded down as a player counts them.
inline FrameCount toFrames(Seconds time, double sampleRate) noexcept
{
    return {static_cast<std::int64_t>(std::floor(time.count() * sampleRate))};
}

/// The time `frames` last at `sampleRate` (Hz).
constexpr Seconds toSeconds(FrameCount frames, double sampleRate) noexcept
{
    return Seconds(static_cast<double>(frames.value) / sampleRate);
}

}  // namespace platform
