/*
 * Checks the conversions between host ticks and nanoseconds, first with the system's own clock and
 * then with an injected timebase and a fixed time.
 */
#include "Platform/MIDI/MidiHostTime.h"

#include <gtest/gtest.h>

namespace {

std::uint64_t fixedNanoseconds() noexcept
{
    return 3'000'000'000ULL;
}

class MidiHostTimeTest : public ::testing::Test {
protected:
    // The injected clock is global state, so it is reset after each test to keep it from the next
    // one.
    void TearDown() override { platform::resetMidiHostTimeForTesting(); }
};

TEST_F(MidiHostTimeTest, TicksAreNanosecondsOfTheMonotonicClock)
{
    EXPECT_DOUBLE_EQ(QBMidiHostTicksPerSecond(), 1e9);
    EXPECT_EQ(QBMidiHostTimeFromNanoseconds(20'833'333), 20'833'333u);
    const std::uint64_t before = QBMidiHostTimeNow();
    const std::uint64_t after = QBMidiHostTimeNow();
    EXPECT_GT(before, 0u);
    EXPECT_LE(before, after);
}

TEST_F(MidiHostTimeTest, AnInjectedTimebaseScalesEveryConversion)
{
    // A tick lasts 125/3 ns, so nanoseconds are multiplied by 3 and divided by 125: one second
    // gives 24,000,000 ticks, and the fixed 3 seconds give 72,000,000.
    platform::setMidiHostTimeForTesting({125, 3}, &fixedNanoseconds);
    EXPECT_EQ(QBMidiHostTimeFromNanoseconds(1'000'000'000), 24'000'000u);
    EXPECT_DOUBLE_EQ(QBMidiHostTicksPerSecond(), 24'000'000.0);
    EXPECT_EQ(QBMidiHostTimeNow(), 72'000'000u);
}

}  // namespace
