/*
 * Tests the matrix mixer wrapper on a rig that feeds signals into a mixer unit and renders its
 * outputs. Levels set on the wrapper wait there until applyVolumes sends them to the unit, so the
 * tests set, apply and then render. The matrix has one row past the inputs for the output levels
 * and one column past the outputs for the input levels; the master volume sits where they cross.
 */
#include "Classes/audio/DJTMatrixMixer.h"

#include "Classes/audio/MatrixMixerRig.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(DJTMatrixMixerTest, ReadsTheUnitsDimensionsAndLevels)
{
    qbtest::MatrixMixerRig rig;
    EXPECT_EQ(rig.wrapper->numInputChannels(), 10u);
    EXPECT_EQ(rig.wrapper->numOutputChannels(), 4u);
    EXPECT_EQ(rig.wrapper->volumeAtInputAtOutput(0, 4), 1.0f);    // input volume column
    EXPECT_EQ(rig.wrapper->volumeAtInputAtOutput(10, 4), 1.0f);   // master
    EXPECT_EQ(rig.wrapper->volumeAtInputBusChannelForOutput(1, 1, 3), 0.0f);
}

TEST(DJTMatrixMixerTest, LevelsReachTheUnitOnlyWhenApplied)
{
    qbtest::MatrixMixerRig rig;
    rig.play(1, 1.0f, 0.5f);
    rig.wrapper->setVolumeAtInputBusChannelForOutput(0.5f, 1, 1, 3);   // input channel 3
    rig.wrapper->setOutputVolumeAtOutput(0.5f, 3);
    EXPECT_EQ(rig.render()[3], 0.0f);
    rig.wrapper->applyVolumes();
    // Signal 0.5 times crosspoint 0.5 times output level 0.5.
    EXPECT_FLOAT_EQ(rig.render()[3], 0.125f);
    rig.wrapper->setMasterVolume(0.5f);
    rig.wrapper->setInputVolumeAtInputBusChannel(0.5f, 1, 1);
    rig.wrapper->applyVolumes();
    // Master and input volume each halve it: 0.125 * 0.25.
    EXPECT_FLOAT_EQ(rig.render()[3], 0.03125f);
    rig.wrapper->resetVolumeForInputBus(1);
    rig.wrapper->applyVolumes();
    EXPECT_EQ(rig.render()[3], 0.0f);
}

TEST(DJTMatrixMixerTest, DisabledBusIsLeftOut)
{
    qbtest::MatrixMixerRig rig;
    rig.play(0, 1.0f, 1.0f);
    rig.wrapper->setVolumeAtInputBusChannelForOutput(1.0f, 0, 0, 0);
    rig.wrapper->applyVolumes();
    // Switching a bus acts at once, with no applyVolumes in between.
    rig.wrapper->setEnabledForInputBus(false, 0);
    EXPECT_EQ(rig.render()[0], 0.0f);
    rig.wrapper->setEnabledForInputBus(true, 0);
    EXPECT_EQ(rig.render()[0], 1.0f);
    rig.wrapper->setEnabledForInputBus(true, 9);
    EXPECT_NE(rig.wrapper->err, 0);
}

TEST(DJTMatrixMixerTest, AccessBeyondTheMatrixIsLoggedAndChangesNothing)
{
    qbtest::MatrixMixerRig rig;
    const platform::LogCapture log;
    // With the level row and column counted, inputs run to 10 and outputs to 4, so 11 and 5 are
    // the first indices outside. A read there answers 0.
    rig.wrapper->setVolumeAtInputAtOutput(0.5f, 11, 0);
    EXPECT_EQ(rig.wrapper->volumeAtInputAtOutput(0, 5), 0.0f);
    EXPECT_TRUE(log.contains("Error: accessing invalid matrix mixer element 11/0 (mixer channels: 10/4)"));
    EXPECT_TRUE(log.contains("Error: accessing invalid matrix mixer element 0/5 (mixer channels: 10/4)"));
    EXPECT_EQ(rig.wrapper->volumeAtInputAtOutput(10, 0), 1.0f);
}

TEST(DJTMatrixMixerTest, NewUnitOfOtherDimensionsKeepsTheOldOnes)
{
    qbtest::MatrixMixerRig rig;
    qbtest::MatrixMixerRig same;
    rig.wrapper->setVolumeAtInputBusChannelForOutput(0.25f, 0, 0, 0);
    // The level has not been applied yet: it lives in the wrapper, and applyVolumes takes it to
    // the new unit.
    rig.wrapper->setAudioUnit(&same.mixer);
    rig.wrapper->applyVolumes();
    same.play(0, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(same.render()[0], 0.25f);   // the levels follow the new unit

    platform::MatrixMixer stereo;
    stereo.setStreamFormat(platform::AudioScope::output, 0, platform::StreamFormat::render(2));
    stereo.initialize();
    const platform::LogCapture log;
    rig.wrapper->setAudioUnit(&stereo);
    EXPECT_TRUE(log.contains("Error: setting new mixer audio unit with different dimensions: 2x2 != 10x4"));
    EXPECT_EQ(rig.wrapper->numOutputChannels(), 4u);
}

}  // namespace
