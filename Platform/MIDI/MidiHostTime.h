#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>

/// Host time of the MIDI layer: ticks of CLOCK_MONOTONIC through a timebase (numerator over
/// denominator nanoseconds a tick; 1/1 on Linux, so a tick is a nanosecond). Packet time
/// stamps, the sender's stamps and the beat clock's schedule are all in these ticks.
/// Every function is safe on any thread.
namespace platform {

/// Nanoseconds per tick as numerator / denominator.
struct MidiHostTimebase {
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
};

/// Replaces the timebase and the source of nanoseconds (null: CLOCK_MONOTONIC) for a test;
/// `reset` brings back the system's. Call before any MIDI thread runs.
PLATFORM_API void setMidiHostTimeForTesting(MidiHostTimebase timebase, std::uint64_t (*nanoseconds)() noexcept);
PLATFORM_API void resetMidiHostTimeForTesting();

}  // namespace platform

/// The current host time in ticks.
PLATFORM_API std::uint64_t QBMidiHostTimeNow() noexcept;
/// Host ticks a second: denominator / numerator * 1,000,000,000.
PLATFORM_API double QBMidiHostTicksPerSecond() noexcept;
/// Nanoseconds as host ticks: nanoseconds / numerator * denominator, truncated.
PLATFORM_API std::uint64_t QBMidiHostTimeFromNanoseconds(std::uint64_t nanoseconds) noexcept;
