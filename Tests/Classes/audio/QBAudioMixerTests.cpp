/*
 * Checks the mixer's level matrix and its input meters. The level tests write through the setters
 * and read back both through the getters and from the flat matrix, so the two views must agree on
 * one layout. The metering tests add a renderer fed by square waves: a cycle renders the inputs,
 * then has the mixer measure what the renderer holds, and the readings are taken afterwards. The
 * last test runs those cycles on a second thread while the main thread reads the meters.
 */
#include "Classes/audio/QBAudioMixer.h"

#include "Classes/DJAudioUnits/QBAudioRenderer.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/RenderFlags.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Two stereo buses into four outputs: rows are input channels 0–3 and the outputs' row,
// columns outputs 0–3 and the input volume.
class QBAudioMixerTest : public ::testing::Test {
protected:
    // A level's index in the flat matrix is column + row * kColumns, where an input channel's row
    // is bus * 2 + channel. Bus 1, channel 1 into output 2 is therefore 2 + 3 * 5 = 17.
    static constexpr std::size_t kColumns = 5;
    platform::Ref<QBAudioMixer> mixer = platform::make<QBAudioMixer>(2, 2, 4, 512);
};

// Both buses start on the same pair of outputs: channel 0 of either bus feeds output 0 and channel
// 1 feeds output 1. Outputs 2 and 3 are closed twice, at their crosspoints and by their own volume
// of 0.
TEST_F(QBAudioMixerTest, StartsWithEachChannelOnItsOwnOutputAndEverythingEnabled)
{
    // Four input rows and the outputs' row, five columns each, make 25 levels.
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

// Uses a different value for each setter, so a level that lands in another one's place shows up as
// a wrong number.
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
    // The master volume takes the corner where the outputs' row meets the input volume column,
    // index 4 + 4 * 5 = 24. Setting 0.5 stores 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_EQ(levels.back(), 0.125f);   // stored as the cube, as the unit takes it
}

// Input volume and the enabled switch are kept apart from the crosspoints, so a reset bus still
// reads as enabled until it is switched off by itself.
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

// Each index has to be checked against its own limit, because a wrong one can still fall inside
// the 25 levels. Comparing the whole matrix catches a write that hit a neighbour.
TEST_F(QBAudioMixerTest, IndexesOutsideTheMixerChangeNothingAndReadZero)
{
    const std::vector<float> before = mixer->volumeMatrix();
    mixer->setVolumeAtInputBusChannelForOutput(0.3f, 2, 0, 0);
    // Unchecked, channel 2 of bus 0 would be row 0 * 2 + 2 = 2, which belongs to channel 0 of bus
    // 1.
    mixer->setVolumeAtInputBusChannelForOutput(0.3f, 0, 2, 0);
    mixer->setVolumeAtInputBusChannelForOutput(0.3f, 0, 0, 4);   // would be the input volume
    // Unchecked, bus 2 would be row 4, and its input volume column is the master volume's place.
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

// A bus input that plays a square wave of its own amplitude on each side (its average power's
// amplitude is that amplitude), or tells it is silent.
class SquareInput : public platform::Object {
public:
    SquareInput(float left, float right, bool silent = false) : left(left), right(right), silent(silent) {}

    static platform::Status render(void* context, std::uint32_t& flags, const platform::RenderTime&, std::uint32_t,
                                   std::uint32_t frames, platform::AudioBuffers& io) noexcept
    {
        // The context arrives as a pointer to platform::Object, so it goes back to that type first
        // and only then down to SquareInput.
        auto& self = *static_cast<SquareInput*>(static_cast<platform::Object*>(context));
        for (std::uint32_t i = 0; i < frames; ++i) {
            // The sign flips on every frame, but the squares are all equal, so the mean power is
            // the amplitude squared for any frame count.
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            io.channel(0)[i] = sign * self.left;
            io.channel(1)[i] = sign * self.right;
        }
        // The samples are written even for a silent input, so a reading of zero must come from the
        // flag and not from the data.
        if (self.silent) flags |= platform::RenderFlags::outputIsSilence;
        return {};
    }

    const float left;
    const float right;
    const bool silent;
};

// Bus 0 plays 0.5 left and 0.25 right, bus 1 plays 0.8 on both sides; distinct levels tell a
// swapped channel or bus apart.
class QBAudioMixerMeteringTest : public QBAudioMixerTest {
protected:
    QBAudioMixerMeteringTest()
    {
        // EXPECT is used because googletest's ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(renderer->setInputWithRenderCallbackOnBus(platform::make<SquareInput>(0.5f, 0.25f),
                                                              &SquareInput::render, 0));
        EXPECT_TRUE(renderer->setInputWithRenderCallbackOnBus(platform::make<SquareInput>(0.8f, 0.8f),
                                                              &SquareInput::render, 1));
    }
    // One render cycle as the render thread makes it: the renderer's pass, then the meters.
    void renderCycle(std::uint32_t frames = 512)
    {
        renderer->renderInputs(frames, {});
        // Measuring has to follow the render pass, since it reads the inputs from the renderer.
        mixer->measureInputs(*renderer, frames);
    }

    platform::Ref<QBAudioRenderer> renderer = platform::make<QBAudioRenderer>(mixer, 2);
};

// Switching a meter on gives no reading by itself; a cycle has to run first. Switching off drops
// the stored level, so switching on again cannot show a stale one.
TEST_F(QBAudioMixerMeteringTest, MetersOnlyTheBusesSwitchedOnAndForgetsOnSwitchingOff)
{
    renderCycle();
    EXPECT_EQ(mixer->currentMeteringValueForChannelOnBus(0, 0), 0.0f);   // all off at creation
    mixer->setMeteringEnabledOnBus(true, 0);
    mixer->setMeteringEnabledOnBus(true, 7);   // past the count: ignored
    EXPECT_EQ(mixer->currentMeteringValueForChannelOnBus(0, 0), 0.0f);   // nothing measured yet
    renderCycle();
    EXPECT_NEAR(mixer->currentMeteringValueForChannelOnBus(0, 0), 0.5f, 1e-4);
    EXPECT_NEAR(mixer->currentMeteringValueForChannelOnBus(1, 0), 0.25f, 1e-4);
    EXPECT_EQ(mixer->currentMeteringValueForChannelOnBus(0, 1), 0.0f);
    mixer->setMeteringEnabledOnBus(false, 0);
    EXPECT_EQ(mixer->currentMeteringValueForChannelOnBus(0, 0), 0.0f);
    mixer->setMeteringEnabledOnBus(true, 0);
    EXPECT_EQ(mixer->currentMeteringValueForChannelOnBus(0, 0), 0.0f);   // the old reading is gone
}

TEST_F(QBAudioMixerMeteringTest, ASilentOrBypassedBusReadsZero)
{
    // Replaces the bus 1 input from the fixture with one that raises the silence flag.
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(platform::make<SquareInput>(0.5f, 0.5f, true),
                                                          &SquareInput::render, 1));
    mixer->setMeteringEnabledOnBus(true, 0);
    mixer->setMeteringEnabledOnBus(true, 1);
    renderCycle();
    EXPECT_GT(mixer->currentMeteringValueForChannelOnBus(0, 0), 0.0f);
    EXPECT_EQ(mixer->currentMeteringValueForChannelOnBus(1, 1), 0.0f);
    // Bus 0 had a level from the previous cycle, so the zero below shows that a bypassed cycle
    // overwrites it.
    renderer->setBypass(true);
    renderCycle();
    EXPECT_EQ(mixer->currentMeteringValueForChannelOnBus(0, 0), 0.0f);
}

TEST_F(QBAudioMixerMeteringTest, ABusOrChannelOutsideTheMixerThrows)
{
    // The declared std::string return type copies the text while the exception is alive; a deduced
    // const char* would outlive it.
    const auto message = [&](std::uint32_t channel, std::uint32_t bus) -> std::string {
        try {
            mixer->currentMeteringValueForChannelOnBus(channel, bus);
        } catch (const std::invalid_argument& error) {
            return error.what();
        }
        return "no exception";
    };
    EXPECT_EQ(message(0, 2), "Bus 2 out of bounds 2");
    EXPECT_EQ(message(2, 0), "Channel 2 out of bounds 2");
    EXPECT_EQ(message(1, 1), "no exception");
}

TEST_F(QBAudioMixerMeteringTest, TheRenderThreadPublishesWithoutAllocatingWhileTheMainThreadReads)
{
    mixer->setMeteringEnabledOnBus(true, 0);
    mixer->setMeteringEnabledOnBus(true, 1);
    std::atomic<bool> rendering{true};
    // Starts at 1, so the check for zero cannot pass unless the render thread has stored its
    // count.
    std::atomic<std::uint64_t> allocations{1};
    std::thread renderThread([&] {
        const platform::rt::AudioThreadScope audioThread;
        // Runs before the counter exists, so whatever the first cycle allocates is not counted.
        renderCycle();   // warm-up
        const qbtest::AllocationCounter counter;
        for (int cycle = 0; cycle < 2000; ++cycle) renderCycle(cycle % 2 == 0 ? 512 : 256);
        allocations.store(counter.count());
        // Comes last, as it ends the reading loop on the main thread.
        rendering.store(false);
    });
    std::uint64_t reads = 0;
    bool readingsWhole = true;   // every reading is none yet or the level, never a torn value
    while (rendering.load()) {
        const float left = mixer->currentMeteringValueForChannelOnBus(0, 0);
        const float right = mixer->currentMeteringValueForChannelOnBus(1, 1);
        readingsWhole &= (left == 0.0f || std::abs(left - 0.5f) < 1e-4f) && (right == 0.0f || std::abs(right - 0.8f) < 1e-4f);
        ++reads;
    }
    renderThread.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_TRUE(readingsWhole);
    EXPECT_GT(reads, 0u);
    EXPECT_NEAR(mixer->currentMeteringValueForChannelOnBus(1, 1), 0.8f, 1e-4);
}

}  // namespace
