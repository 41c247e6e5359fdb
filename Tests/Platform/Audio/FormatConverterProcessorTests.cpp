/*
 * Drives the format converter as a render thread would and checks its output samples, statuses and
 * flags. The fixture holds one converter; prepare() sets both formats, initialises and then
 * attaches the source, and renderAll() pulls 512-frame cycles and joins them per channel.
 * Equal-rate cases are compared sample for sample with the tone fed in, while the 48 kHz to 44.1
 * kHz case is judged by its pitch and by how much input was pulled. The remaining tests leave the
 * input unfed or count allocations once the converter has warmed up.
 */
#include "Platform/Audio/FormatConverterProcessor.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/RenderFlags.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"
#include "Support/ToneSource.h"

#include <cmath>

namespace {

using platform::AudioScope;
using platform::StreamFormat;

// Renders `frames` frames of the converter in 512-frame calls into `channels` channels.
std::vector<std::vector<float>> renderAll(platform::FormatConverterProcessor& unit, std::uint32_t channels,
                                          std::uint32_t frames)
{
    // Whole cycles are rendered, so the result is rounded up to a multiple of 512: asking for
    // 44100 frames takes 87 calls and gives 44544.
    std::vector<std::vector<float>> out(channels);
    platform::AudioBufferStorage storage(channels, 512);
    for (std::uint32_t done = 0; done < frames; done += 512) {
        platform::AudioBuffers io = storage.sized(512);
        std::uint32_t flags = 0;
        EXPECT_TRUE(unit.render(flags, {}, 0, 512, io).ok());
        for (std::uint32_t c = 0; c < channels; ++c) out[c].insert(out[c].end(), io.channel(c), io.channel(c) + 512);
    }
    return out;
}

// Rising zero crossings per second of a signal, skipping the first `skip` frames.
double frequencyOf(const std::vector<float>& samples, std::size_t skip, double sampleRate)
{
    std::size_t crossings = 0;
    // A sample of exactly zero counts as already risen, so a wave passing through 0.0 is counted
    // once and not twice.
    for (std::size_t i = skip + 1; i < samples.size(); ++i) crossings += samples[i - 1] < 0.0f && samples[i] >= 0.0f;
    return double(crossings) * sampleRate / double(samples.size() - skip);
}

class FormatConverterProcessorTest : public ::testing::Test {
protected:
    // Formats are set before initialize() and the source is attached after it; tests that call
    // this can render straight away.
    void prepare(const StreamFormat& input, const StreamFormat& output, platform::RenderCallback source)
    {
        ASSERT_TRUE(unit.setStreamFormat(AudioScope::input, 0, input).ok());
        ASSERT_TRUE(unit.setStreamFormat(AudioScope::output, 0, output).ok());
        ASSERT_TRUE(unit.initialize().ok());
        unit.applyInputSource(0, platform::InputSource::renderCallback(source));
    }

    // Declared ahead of unit, so it is constructed first and destroyed last, and the converter's
    // whole life falls inside the scope.
    const platform::rt::AudioThreadScope audioThread;   // the test renders as the render thread
    platform::FormatConverterProcessor unit;
};

TEST_F(FormatConverterProcessorTest, IsTheConverterComponent)
{
    EXPECT_EQ(unit.description().type, platform::ComponentType::formatConverter);
    EXPECT_EQ(unit.description().subType, platform::ComponentSubType::converter);
}

// Channel counts in and out: what each output channel carries (input channel, or -1 silent).
struct ChannelCase {
    std::uint32_t inputs;
    std::uint32_t outputs;
    // Indexed by output channel, so it needs at least as many entries as outputs.
    std::vector<int> carries;
};

class FormatConverterChannelTest : public FormatConverterProcessorTest,
                                   public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(FormatConverterChannelTest, SameRatePassesChannelsSampleExact)
{
    const ChannelCase& c = GetParam();
    qbtest::ToneSource tone(2048);
    prepare({44100.0, c.inputs}, {44100.0, c.outputs}, tone.callback());
    const auto out = renderAll(unit, c.outputs, 2048);
    for (std::uint32_t channel = 0; channel < c.outputs; ++channel) {
        // Counting the differences first gives one failure per channel instead of up to 2048.
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < 2048; ++i)
            mismatches += out[channel][i] != (c.carries[channel] < 0 ? 0.0f : tone.samples()[i]);
        EXPECT_EQ(mismatches, 0u) << "channel " << channel;
    }
}

// One input is expected on both outputs, outputs beyond the inputs stay silent, and two inputs
// into one output give the tone at its original level, not a doubled sum.
INSTANTIATE_TEST_SUITE_P(Table, FormatConverterChannelTest,
                         ::testing::Values(ChannelCase{2, 2, {0, 1}}, ChannelCase{1, 2, {0, 0}},
                                           ChannelCase{2, 4, {0, 1, -1, -1}}, ChannelCase{2, 1, {0}}));

// Skipping 2048 of the 44544 frames leaves 42496, about 964 cycles of 1 kHz. One crossing more or
// less shifts the result by about 1 Hz, well inside the tolerance of 5.
TEST_F(FormatConverterProcessorTest, ConvertsTheRateKeepingThePitch)
{
    qbtest::ToneSource tone(48000 * 2, 1000.0, 0.5f, 48000.0);
    prepare({48000.0, 2}, StreamFormat::render(2), tone.callback());
    const auto out = renderAll(unit, 2, 44100);
    // One second at 48 kHz in becomes one second at 44.1 kHz out: the tone stays at 1 kHz.
    EXPECT_NEAR(frequencyOf(out[0], 2048, 44100.0), 1000.0, 5.0);
    // Counts a source call as 512 frames: 44544 frames out need about 48483 in, or some 95 calls.
    // The margin of 4096 frames is eight calls.
    EXPECT_LT(std::abs(tone.calls() * 512 - 48000), 4096);
}

TEST_F(FormatConverterProcessorTest, UnfedInputIsSilence)
{
    ASSERT_TRUE(unit.initialize().ok());
    platform::AudioBufferStorage storage(2, 256);
    platform::AudioBuffers io = storage.sized(256);
    // A nonzero sample is planted first, so the zero checked at the end must have been written by
    // render() itself.
    io.channel(0)[0] = 1.0f;
    std::uint32_t flags = 0;
    EXPECT_EQ(unit.render(flags, {}, 0, 256, io), platform::audioStatus(platform::AudioError::noConnection));
    EXPECT_TRUE(flags & platform::RenderFlags::outputIsSilence);
    EXPECT_EQ(io.channel(0)[0], 0.0f);
}

TEST_F(FormatConverterProcessorTest, ConvertingAllocatesNothingAfterWarmUp)
{
    qbtest::ToneSource tone(48000 * 2, 1000.0, 0.5f, 48000.0);
    prepare({48000.0, 2}, StreamFormat::render(2), tone.callback());
    const platform::rt::AudioThreadScope audioThread;
    renderAll(unit, 2, 2048);   // warm-up
    platform::AudioBufferStorage storage(2, 512);
    // Starts counting after the warm-up and after storage has its memory. The loop calls render()
    // directly because the vectors that renderAll() grows would be counted too.
    const qbtest::AllocationCounter allocations;
    for (int i = 0; i < 100; ++i) {
        platform::AudioBuffers io = storage.sized(512);
        std::uint32_t flags = 0;
        unit.render(flags, {}, 0, 512, io);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
