#include "Classes/audio/QBAudioMixer.h"

#include <gtest/gtest.h>

namespace {

// Two stereo buses into four outputs: rows are input channels 0–3 and the outputs' row,
// columns outputs 0–3 and the input volume.
class QBAudioMixerTest : public ::testing::Test {
protected:
    static constexpr std::size_t kColumns = 5;
    platform::Ref<QBAudioMixer> mixer = platform::make<QBAudioMixer>(2, 2, 4, 512);
};

TEST_F(QBAudioMixerTest, StartsWithEachChannelOnItsOwnOutputAndEverythingEnabled)
{
    EXPECT_EQ(mixer->volumeMatrix().size(), 5u * kColumns);
    for (std::uint32_t bus = 0; bus < 2; ++bus) {
        EXPECT_TRUE(mixer->isInputEnabled(bus));
        for (std::uint32_t channel = 0; channel < 2; ++channel) {
            EXPECT_EQ(mixer->inputVolumeAtInputBusChannel(bus, channel), 1.0f);
            for (std::uint32_t output = 0; output < 4; ++output)
                EXPECT_EQ(mixer->volumeAtInputBusChannelForOutput(bus, channel, output), output == channel ? 1.0f : 0.0f)
                    << bus << "/" << channel << "->" << output;
        }
    }
    EXPECT_EQ(mixer->outputVolumeAtOutput(1), 1.0f);
    EXPECT_EQ(mixer->outputVolumeAtOutput(2), 0.0f);
    EXPECT_EQ(mixer->masterVolume(), 1.0f);
}

TEST_F(QBAudioMixerTest, LevelsSitWhereTheMatrixUnitKeepsThem)
{
    mixer->setVolumeAtInputBusChannelForOutput(0.3f, 1, 1, 2);   // input channel 3
    mixer->setInputVolumeAtInputBusChannel(0.4f, 1, 0);           // input channel 2
    mixer->setOutputVolumeAtOutput(0.6f, 3);
    mixer->setMasterVolume(0.5f);
    const std::vector<float>& levels = mixer->volumeMatrix();
    EXPECT_EQ(levels[2 + 3 * kColumns], 0.3f);
    EXPECT_EQ(levels[4 + 2 * kColumns], 0.4f);
    EXPECT_EQ(levels[3 + 4 * kColumns], 0.6f);
    EXPECT_EQ(levels.back(), 0.125f);   // stored as the cube, as the unit takes it
}

TEST_F(QBAudioMixerTest, ResettingABusClosesItsCrosspointsOnly)
{
    mixer->setVolumeAtInputBusChannelForOutput(0.7f, 1, 0, 3);
    mixer->resetVolumeForInputBus(1);
    for (std::uint32_t channel = 0; channel < 2; ++channel)
        for (std::uint32_t output = 0; output < 4; ++output)
            EXPECT_EQ(mixer->volumeAtInputBusChannelForOutput(1, channel, output), 0.0f);
    EXPECT_EQ(mixer->inputVolumeAtInputBusChannel(1, 0), 1.0f);
    EXPECT_EQ(mixer->volumeAtInputBusChannelForOutput(0, 0, 0), 1.0f);
    mixer->setEnabledForInputBus(false, 1);
    EXPECT_FALSE(mixer->isInputEnabled(1));
    EXPECT_TRUE(mixer->isInputEnabled(0));
}

TEST_F(QBAudioMixerTest, IndexesOutsideTheMixerChangeNothingAndReadZero)
{
    const std::vector<float> before = mixer->volumeMatrix();
    mixer->setVolumeAtInputBusChannelForOutput(0.3f, 2, 0, 0);
    mixer->setVolumeAtInputBusChannelForOutput(0.3f, 0, 2, 0);
    mixer->setVolumeAtInputBusChannelForOutput(0.3f, 0, 0, 4);   // would be the input volume
    mixer->setInputVolumeAtInputBusChannel(0.3f, 2, 0);
    mixer->setOutputVolumeAtOutput(0.3f, 4);                     // would be the master volume
    mixer->setEnabledForInputBus(false, 2);
    mixer->resetVolumeForInputBus(7);
    EXPECT_EQ(mixer->volumeMatrix(), before);
    EXPECT_EQ(mixer->volumeAtInputBusChannelForOutput(0, 0, 4), 0.0f);
    EXPECT_EQ(mixer->inputVolumeAtInputBusChannel(2, 0), 0.0f);
    EXPECT_EQ(mixer->outputVolumeAtOutput(4), 0.0f);
    EXPECT_FALSE(mixer->isInputEnabled(2));
}

}  // namespace
