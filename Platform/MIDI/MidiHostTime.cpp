/*
 * Turns nanoseconds from a replaceable clock function into host ticks through a replaceable
 * timebase. The current time goes through the same conversion that is offered for any other
 * nanosecond value, so the results are comparable. Clock and timebase sit in separate atomics,
 * which the test hooks replace together.
 */
#include "Platform/MIDI/MidiHostTime.h"

#include <atomic>
#include <ctime>

namespace platform {
namespace {

std::uint64_t midiMonotonicNanoseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ULL + static_cast<std::uint64_t>(now.tv_nsec);
}

// Read by the read thread, the sender and the clock; replaced only by tests before those run.
std::atomic<std::uint32_t> g_midiTickNumerator{1};
std::atomic<std::uint32_t> g_midiTickDenominator{1};
std::atomic<std::uint64_t (*)() noexcept> g_midiNanosecondSource{&midiMonotonicNanoseconds};

}  // namespace

void setMidiHostTimeForTesting(MidiHostTimebase timebase, std::uint64_t (*nanoseconds)() noexcept)
{
    // A zero half becomes 1: the numerator is a divisor in both conversions, and a zero
    // denominator would turn every time into 0.
    g_midiTickNumerator.store(timebase.numerator == 0 ? 1 : timebase.numerator, std::memory_order_relaxed);
    g_midiTickDenominator.store(timebase.denominator == 0 ? 1 : timebase.denominator, std::memory_order_relaxed);
    // Stored last, with release: a reader whose acquire load sees the new clock also sees the
    // timebase stored before it.
    g_midiNanosecondSource.store(nanoseconds ? nanoseconds : &midiMonotonicNanoseconds, std::memory_order_release);
}

void resetMidiHostTimeForTesting()
{
    setMidiHostTimeForTesting({}, nullptr);
}

}  // namespace platform

std::uint64_t QBMidiHostTimeNow() noexcept
{
    const std::uint64_t nanoseconds = platform::g_midiNanosecondSource.load(std::memory_order_acquire)();
    return QBMidiHostTimeFromNanoseconds(nanoseconds);
}

double QBMidiHostTicksPerSecond() noexcept
{
    return static_cast<double>(platform::g_midiTickDenominator.load(std::memory_order_relaxed))
        / static_cast<double>(platform::g_midiTickNumerator.load(std::memory_order_relaxed)) * 1e9;
}

std::uint64_t QBMidiHostTimeFromNanoseconds(std::uint64_t nanoseconds) noexcept
{
    const double numerator = platform::g_midiTickNumerator.load(std::memory_order_relaxed);
    const double denominator = platform::g_midiTickDenominator.load(std::memory_order_relaxed);
    // With a timebase of 125/3, 1000 ns become 1000 / 125 * 3 = 24 ticks.
    return static_cast<std::uint64_t>(static_cast<double>(nanoseconds) / numerator * denominator);
}
