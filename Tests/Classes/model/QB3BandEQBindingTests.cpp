/*
 * Checks that gains set through the key-value binding reach the equaliser, and that a refused gain
 * leaves the previous one in place.
 */
#include "Classes/model/QB3BandEQBinding.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Key;
using platform::Value;

// A bound key moves the equaliser: a 60 Hz tone through the low shelf cut by 24 dB comes out
// about 24 dB lower.
TEST(QB3BandEQBindingTest, TheBoundKeysSetTheEqualisersGains)
{
    QB3BandEQ eq;
    eq.prepare(44100.0);
    auto binding = platform::make<QB3BandEQBinding>(eq);
    binding->setValueForKey(Value(-24.0f), Key("lowGain"));
    binding->setValueForKey(Value(3.0f), Key("centerGain"));
    binding->setValueForKey(Value(-6.0f), Key("highGain"));
    EXPECT_FLOAT_EQ(binding->valueForKey(Key("lowGain")).toFloat(), -24.0f);
    EXPECT_FLOAT_EQ(binding->centerGain(), 3.0f);
    EXPECT_FLOAT_EQ(binding->highGain(), -6.0f);

    std::vector<float> left = qbtest::SignalProbe::sine(60.0, 44100, 0.5f);
    std::vector<float> right = left;
    eq.process(left.data(), right.data(), std::uint32_t(left.size()));
    // Only the later part of the tone is measured, from sample 22050 on, so that the filter's
    // settling does not count. A cut of 24 dB takes the amplitude from 0.5 to about 0.032.
    const double level = qbtest::SignalProbe::toneAmplitude(left, 60.0, 22050, 22050);
    EXPECT_NEAR(20.0 * std::log10(level / 0.5), -24.0, 1.5);
}

TEST(QB3BandEQBindingTest, AGainTheEqualiserRefusesIsNotKept)
{
    QB3BandEQ eq;
    auto binding = platform::make<QB3BandEQBinding>(eq);
    binding->setLowGain(-3.0f);
    // The first two values lie outside the accepted range. NaN makes every ordered comparison
    // false, so a range check has to be written to reject it too.
    for (float refused : {-30.0f, 25.0f, std::nanf("")}) {
        binding->setLowGain(refused);
        EXPECT_FLOAT_EQ(binding->lowGain(), -3.0f) << refused;
    }
}

}  // namespace
