/*
 * Checks how the multichannel mixer sums its buses, ramps volume changes, meters its inputs and
 * reports silence. Two buses play a constant 0.25, so each expected level can be worked out by
 * hand. SetUp() initialises the mixer and attaches the sources; render() then runs two cycles,
 * because a volume change is still ramping during the first.
 */
#include "Platform/Audio/MultichannelMixer.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/MixerParameter.h"
#include "Platform/Audio/RenderFlags.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::AudioScope;

platform::Status quarter(void*, std::uint32_t&, const platform::RenderTime&, std::uint32_t, std::uint32_t frames,
                         platform::AudioBuffers& io) noexcept
{
    for (std::uint32_t c = 0; c < io.count(); ++c)
        for (std::uint32_t i = 0; i < frames; ++i) io.channel(c)[i] = 0.25f;
    return {};
}

class MultichannelMixerTest : public ::testing::Test {
protected:
    // The input count is set before initialize(), and the sources are attached after it.
    void SetUp() override
    {
        mixer.setElementCount(AudioScope::input, 2);
        ASSERT_TRUE(mixer.initialize().ok());
        for (std::uint32_t bus = 0; bus < 2; ++bus)
            mixer.applyInputSource(bus, platform::InputSource::renderCallback({&quarter, nullptr}));
    }
    // Renders two cycles so that volume ramps have ended; gives the last sample of the left side.
    float render()
    {
        float last = 0;
        for (int cycle = 0; cycle < 2; ++cycle) {
            // Cleared for each cycle, so after render() the member holds the flags of the last
            // cycle alone.
            flags = 0;
            platform::AudioBuffers io = out.sized(128);
            EXPECT_TRUE(mixer.render(flags, {}, 0, 128, io).ok());
            last = io.channel(0)[127];
        }
        return last;
    }

    const platform::rt::AudioThreadScope audioThread;   // the test renders as the render thread
    platform::MultichannelMixer mixer;
    platform::AudioBufferStorage out{2, 128};
    std::uint32_t flags = 0;
};

// Settings carry over from step to step: 0.25 + 0.25 = 0.5; with input 1 halved, 0.25 + 0.125 =
// 0.375; doubled by the output volume, 0.75; with input 0 disabled, 0.125 × 2 = 0.25.
TEST_F(MultichannelMixerTest, SumsEnabledInputsScaledByTheirVolumesAndTheOutputVolume)
{
    EXPECT_FLOAT_EQ(render(), 0.5f);
    mixer.setParameter(platform::MixerParameter::volume, AudioScope::input, 1, 0.5f);
    EXPECT_FLOAT_EQ(render(), 0.375f);
    mixer.setParameter(platform::MixerParameter::volume, AudioScope::output, 0, 2.0f);
    EXPECT_FLOAT_EQ(render(), 0.75f);
    mixer.setParameter(platform::MixerParameter::enable, AudioScope::input, 0, 0.0f);
    EXPECT_FLOAT_EQ(render(), 0.25f);
}

TEST_F(MultichannelMixerTest, VolumeChangeRampsOverOneCycle)
{
    render();
    mixer.setParameter(platform::MixerParameter::volume, AudioScope::input, 0, 0.0f);
    // Renders a single cycle directly, since render() would run past the ramp. Starting from the
    // settled 0.5, the first sample has not moved yet, and sample 64 lies between the old level
    // and the new one of 0.25.
    platform::AudioBuffers io = out.sized(128);
    ASSERT_TRUE(mixer.render(flags, {}, 0, 128, io).ok());
    EXPECT_FLOAT_EQ(io.channel(0)[0], 0.5f);
    EXPECT_GT(io.channel(0)[64], 0.25f);
    EXPECT_LT(io.channel(0)[64], 0.5f);
}

TEST_F(MultichannelMixerTest, MetersInputsAfterTheirVolume)
{
    mixer.setMeteringEnabled(true);
    mixer.setParameter(platform::MixerParameter::volume, AudioScope::input, 0, 0.5f);
    render();
    float power = 0;
    ASSERT_TRUE(mixer.parameter(platform::MixerParameter::postAveragePower, AudioScope::input, 0, power).ok());
    // 0.25 × 0.5 = 0.125, about -18.06 dB; read before the volume it would be about -12.04 dB.
    EXPECT_NEAR(power, 20.0 * std::log10(0.125), 1e-3);
}

TEST_F(MultichannelMixerTest, NoSoundingInputMarksTheOutputSilent)
{
    // A default InputSource detaches the bus, so neither input sounds.
    for (std::uint32_t bus = 0; bus < 2; ++bus) mixer.applyInputSource(bus, platform::InputSource());
    EXPECT_EQ(render(), 0.0f);
    EXPECT_TRUE(flags & platform::RenderFlags::outputIsSilence);
}

}  // namespace
