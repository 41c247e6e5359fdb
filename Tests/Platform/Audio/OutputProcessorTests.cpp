/*
 * Drives an output processor by hand through a device that has no thread of its own, and checks
 * what lands in the device's buffer. Starting the processor passes its render function to the
 * recording device; a test then calls pull(), which runs that function on the spot, and the
 * processor in turn asks the test's source callback for samples. Because the sources write values
 * that can be predicted per channel and frame, a test can tell slicing, routing and rate
 * conversion apart by reading single samples. A start without a preset device is covered at the
 * end.
 */
#include "Platform/Audio/OutputProcessor.h"

#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/NullAudioDevice.h"

#include <gtest/gtest.h>

#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A device that hands out big buffers and keeps the last one.
class RecordingDevice final : public platform::AudioOutputDevice {
public:
    RecordingDevice(double rate, std::uint32_t channels) : _rate(rate), _channels(channels) {}
    std::string name() const override { return "recording"; }
    double sampleRate() const override { return _rate; }
    std::uint32_t channelCount() const override { return _channels; }
    platform::Status start(RenderFunction render, void* context) override
    {
        _render = render;
        _context = context;
        return {};
    }
    // Clearing the pointer is what ends the running state, since isRunning() looks at nothing
    // else.
    void stop() override { _render = nullptr; }
    bool isRunning() const override { return _render != nullptr; }
    // Plays the part of the hardware callback synchronously on the calling thread. It needs a
    // start() before it and no stop() in between, as it calls the stored pointer directly. The
    // result is interleaved: frame f of channel c sits at f × channels + c.
    std::vector<float> pull(std::uint32_t frames)
    {
        std::vector<float> interleaved(std::size_t(frames) * _channels);
        const platform::rt::AudioThreadScope audioThread;   // as a device's own thread is
        _render(_context, interleaved.data(), frames, _channels);
        return interleaved;
    }

private:
    double _rate;
    std::uint32_t _channels;
    RenderFunction _render = nullptr;
    void* _context = nullptr;
};

// Writes a ramp that continues across calls into channel c as c × 1000 + frame, and notes the
// largest slice it was asked for.
struct RampSource {
    std::uint32_t largestSlice = 0;
    std::uint32_t position = 0;
    static platform::Status render(void* context, std::uint32_t&, const platform::RenderTime&, std::uint32_t,
                                   std::uint32_t frames, platform::AudioBuffers& io) noexcept
    {
        auto& self = *static_cast<RampSource*>(context);
        self.largestSlice = std::max(self.largestSlice, frames);
        // Channels lie 100000 apart, so a value names both its channel and its frame as long as
        // the position stays below that: channel 2 at frame 5 gives 200005. Numbers of this size
        // are exact in a float, which lets the tests compare with EXPECT_EQ.
        for (std::uint32_t c = 0; c < io.count(); ++c)
            for (std::uint32_t i = 0; i < frames; ++i) io.channel(c)[i] = float(c * 100000 + self.position + i);
        self.position += frames;
        return {};
    }
};

// Wires source, processor and recording device together and starts them. The processor holds the
// address of the source member, so a fixture has to stay where it was built.
struct Fixture {
    explicit Fixture(double rate = 44100.0, std::uint32_t channels = 4)
    {
        auto owned = std::make_unique<RecordingDevice>(rate, channels);
        // The raw pointer is taken before ownership moves into the processor; the tests need it to
        // call pull().
        device = owned.get();
        output.setDevice(std::move(owned));
        output.applyInputSource(0, platform::InputSource::renderCallback({&RampSource::render, &source}));
        EXPECT_TRUE(output.start().ok());
    }
    platform::OutputProcessor output;
    RecordingDevice* device = nullptr;
    RampSource source;
};

TEST(OutputProcessorTest, SlicesADeviceBufferIntoCallsOfAtMost4096Frames)
{
    Fixture f;
    // 10000 frames don't fit one call, so they have to be split, for instance as 4096 + 4096 +
    // 1808. The source's position then shows that no frame was asked for twice or left out.
    const std::vector<float> out = f.device->pull(10000);
    EXPECT_EQ(f.source.largestSlice, 4096u);
    EXPECT_EQ(f.source.position, 10000u);
    for (std::uint32_t i = 0; i < 10000; i += 997) EXPECT_EQ(out[i * 4], float(i)) << i;   // continuous across slices
}

TEST(OutputProcessorTest, ChannelMapRoutesInputChannelsToDeviceChannels)
{
    Fixture f;
    // The index in the map is the device channel and the value is the source channel that feeds
    // it, with -1 for silence. Device channel 0 therefore plays source channel 2, and at frame 5
    // reads 200005.
    ASSERT_TRUE(f.output.setChannelMap({2, 3, -1, 0}).ok());
    const std::vector<float> out = f.device->pull(8);
    EXPECT_EQ(out[4 * 5 + 0], 200005.0f);
    EXPECT_EQ(out[4 * 5 + 1], 300005.0f);
    EXPECT_EQ(out[4 * 5 + 2], 0.0f);
    EXPECT_EQ(out[4 * 5 + 3], 5.0f);
    EXPECT_EQ(f.output.channelMap(), (std::vector<std::int32_t>{2, 3, -1, 0}));
}

// Feeds a 1 kHz sine at the render rate.
struct SineSource {
    // Kept across calls so that neighbouring slices join without a jump in the wave, which would
    // spread energy to other frequencies.
    double phase = 0;
    static platform::Status render(void* context, std::uint32_t&, const platform::RenderTime&, std::uint32_t,
                                   std::uint32_t frames, platform::AudioBuffers& io) noexcept
    {
        auto& self = *static_cast<SineSource*>(context);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float value = float(0.5 * std::sin(self.phase));
            self.phase += 2.0 * M_PI * 1000.0 / 44100.0;
            for (std::uint32_t c = 0; c < io.count(); ++c) io.channel(c)[i] = value;
        }
        return {};
    }
};

TEST(OutputProcessorTest, ConvertsToADeviceThatCannotRunAt44100)
{
    platform::OutputProcessor output;
    // The source steps its phase for 44100 Hz while this device runs at 48000, so the processor
    // has to convert: 480 device frames stand for 441 source frames.
    auto owned = std::make_unique<RecordingDevice>(48000.0, 2);
    RecordingDevice* device = owned.get();
    output.setDevice(std::move(owned));
    SineSource sine;
    output.applyInputSource(0, platform::InputSource::renderCallback({&SineSource::render, &sine}));
    ASSERT_TRUE(output.start().ok());
    std::vector<float> left;
    // Twenty buffers of 480 frames give 9600 samples, 0.2 s at the device's rate; only the left of
    // the two interleaved channels is kept.
    for (int buffer = 0; buffer < 20; ++buffer) {
        const std::vector<float> out = device->pull(480);
        for (std::size_t i = 0; i < 480; ++i) left.push_back(out[i * 2]);
    }
    // The tone keeps its pitch at the device's rate: 1 kHz measured at 48 kHz.
    EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(left, 1000.0, 2400, 4800, 48000.0), 0.5, 0.01);
    EXPECT_LT(qbtest::SignalProbe::toneAmplitude(left, 918.75, 2400, 4800, 48000.0), 0.05);
}

TEST(OutputProcessorTest, StartsTheEnvironmentsDeviceWhenNoneWasSet)
{
    platform::OutputProcessor output;
    ASSERT_TRUE(output.start().ok());   // the tests run with QUIB_AUDIO_OUTPUT=null
    // An assertion rather than an expectation, because the next line dereferences the device.
    ASSERT_NE(output.device(), nullptr);
    EXPECT_EQ(output.device()->name(), "null");
    output.stop();
    EXPECT_FALSE(output.isRunning());
}

}  // namespace
