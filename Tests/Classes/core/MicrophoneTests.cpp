/*
 * Pins two behaviours: switching a microphone off resets both level meters, and its controls
 * answer dotted key paths that end in an effect's own fields.
 */
#include "Classes/core/Microphone.h"

#include <gtest/gtest.h>

namespace {

TEST(MicrophoneTest, SwitchingOffZeroesTheMeters)
{
    auto microphone = platform::make<Microphone>();
    microphone->setActive(true);
    // Both meters get nonzero levels first, because a meter still at zero could not show the
    // reset.
    microphone->setLeftMeter(0.5f);
    microphone->setRightMeter(0.7f);
    microphone->setActive(false);
    EXPECT_FLOAT_EQ(microphone->leftMeter(), 0.0f);
    EXPECT_FLOAT_EQ(microphone->rightMeter(), 0.0f);
}

TEST(MicrophoneTest, ControlsAreEffectDescriptionsReadByKeyPath)
{
    auto microphone = platform::make<Microphone>();
    EXPECT_FLOAT_EQ(microphone->valueForKeyPath("effects.inputVolume.currentValue").toFloat(), 1.75f);
    EXPECT_FLOAT_EQ(microphone->valueForKeyPath("effects.pitch.minValue").toFloat(), -1200.0f);
    EXPECT_EQ(microphone->valueForKeyPath("effects.overlap.name").toString(), "Blend");
    EXPECT_NE(microphone->recorder(), nullptr);
}

}  // namespace
