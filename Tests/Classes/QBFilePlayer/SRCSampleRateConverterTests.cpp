/*
 * Checks the sample rate converter against a sine computed by formula, so that pitch, level and
 * position can each be compared with an exact value. ToneInput plays the source: the converter
 * asks it for the output position, may move its input position, and then pulls input-rate frames
 * from it. With a real-time input a call restarts on a grid where both rates have whole frame
 * numbers, while an offline input is streamed on without repositioning. The parameterised tests
 * run both ways over four rate pairs; the others pin the grid numbers, the cleared file start and
 * the failure answers.
 */
#include "Classes/QBFilePlayer/SRCSampleRateConverter.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/Log.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

/// A stereo tone at the input rate (the right channel at half the level) that keeps a
/// position: input-rate frames internally, output-rate frames for the converter.
class ToneInput final : public QBAudioInputDataDelegate {
public:
    ToneInput(double inputRate, double outputRate, bool offline)
        : _inputRate(inputRate), _outputRate(outputRate), _offline(offline)
    {
    }

    // Fills the whole request and leaves numFrames as it came, so this input has no end and gives
    // no short reads.
    bool provideAudioInputIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override
    {
        for (std::uint32_t i = 0; i < numFrames; ++i) {
            // The phase comes from the running frame number, not from i alone, so the tone is
            // continuous from one pull to the next.
            const double t = double(_inputFrame + i) / _inputRate;
            const float sample = float(0.5 * std::sin(2.0 * std::numbers::pi * kFrequency * t));
            buffer.channel(0)[i] = sample;
            buffer.channel(1)[i] = 0.5f * sample;
        }
        _inputFrame += numFrames;
        ++pulls;
        return true;
    }
    std::int64_t currentFrame() const override { return _outputFrame; }
    bool setCurrentFrameUsingInputSampleRate(std::int64_t frame, bool usingInputSampleRate) override
    {
        // A refusal leaves the count and both positions untouched.
        if (refusePositioning) return false;
        ++positionings;
        // The two positions are independent: one given at the input rate moves where the next pull
        // reads, one given at the output rate changes what currentFrame answers.
        if (usingInputSampleRate) {
            _inputFrame = frame;
            lastInputPosition = frame;
        } else {
            _outputFrame = frame;
        }
        return true;
    }
    bool isOfflineAudio() const override { return _offline; }

    // Moves the output position alone. The input position stays behind, so a real-time converter
    // has to place it before its block can match expected().
    void seek(std::int64_t outputFrame) { _outputFrame = outputFrame; }
    /// The tone at output frame `frame`, as the converter should give it.
    float expected(std::int64_t frame) const
    {
        // Peaks at 0.5 like the left channel; the right channel has half this value.
        return float(0.5 * std::sin(2.0 * std::numbers::pi * kFrequency * double(frame) / _outputRate));
    }

    static constexpr double kFrequency = 1000.0;
    int pulls = 0;
    int positionings = 0;
    // Stays -1 until the input is positioned at the input rate.
    std::int64_t lastInputPosition = -1;
    bool refusePositioning = false;

private:
    const double _inputRate;
    const double _outputRate;
    const bool _offline;
    std::int64_t _inputFrame = 0;
    std::int64_t _outputFrame = 0;
};

constexpr std::uint32_t kMaxFrames = 1024;

platform::StreamFormat atRate(double rate)
{
    platform::StreamFormat format = platform::StreamFormat::render(2);
    format.sampleRate = rate;
    return format;
}

// The converter pulls from the input on later calls, so the input must outlive it. The tests
// declare the input first, which destroys it last.
std::unique_ptr<SRCSampleRateConverter> converterFor(double from, double to, ToneInput& input)
{
    return SRCSampleRateConverter::make(atRate(from), atRate(to),
                                        kMaxFrames, input);
}

TEST(SRCSampleRateConverterTest, TheGridOfTwoRatesAndARealTimeBlock)
{
    ToneInput input(48000.0, 44100.0, false);
    const auto converter = converterFor(48000.0, 44100.0, input);
    ASSERT_TRUE(converter);
    // The greatest common divisor of 48000 and 44100 is 300, so 160 input frames last exactly as
    // long as 147 output frames.
    EXPECT_EQ(converter->inputStep(), 160u);
    EXPECT_EQ(converter->outputStep(), 147u);
    EXPECT_FLOAT_EQ(converter->resamplingRateRatio(), 44100.0f / 48000.0f);
    // The block starts on the grid at or before the position less the warm-up and ends at the
    // first grid point above the call's end.
    const std::uint32_t spoiled = converter->spoiledStart();
    // The warm-up is made signed before the subtraction; the division then drops the remainder,
    // which rounds down to a multiple of 147.
    const std::int64_t start = (1000 - std::int64_t(spoiled)) / 147 * 147;
    const SRCSampleRateConverter::Block block = converter->realTimeBlock(1000, 512);
    EXPECT_EQ(block.start, start);
    // The call ends at 1512. 10 * 147 is 1470, so the first grid point above it is 11 * 147 =
    // 1617.
    EXPECT_EQ(block.start + block.frames, 1617);

    platform::AudioBufferStorage storage(2, 512);
    platform::AudioBuffers out = storage.sized(512);
    std::uint32_t frames = 512;
    input.seek(1000);
    ASSERT_TRUE(converter->convertIntoBuffer(out, frames));
    EXPECT_EQ(input.lastInputPosition, start / 147 * 160);   // the input put on the matching grid point
    EXPECT_EQ(input.currentFrame(), 1512);
}

TEST(SRCSampleRateConverterTest, EqualRatesCopyTheRequestedRangeExactly)
{
    ToneInput input(44100.0, 44100.0, false);
    const auto converter = converterFor(44100.0, 44100.0, input);
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter->inputStep(), 1u);
    EXPECT_EQ(converter->spoiledStart(), 0u);
    const SRCSampleRateConverter::Block block = converter->realTimeBlock(1000, 512);
    EXPECT_EQ(block.start, 1000);
    // With a step of 1 the first grid point above 1512 is 1513, hence one frame more than the call
    // asks for.
    EXPECT_EQ(block.frames, 513u);
    platform::AudioBufferStorage storage(2, 512);
    platform::AudioBuffers out = storage.sized(512);
    std::uint32_t frames = 512;
    input.seek(1000);
    ASSERT_TRUE(converter->convertIntoBuffer(out, frames));
    for (std::uint32_t i = 0; i < frames; ++i) ASSERT_FLOAT_EQ(out.channel(0)[i], input.expected(1000 + i)) << i;
}

struct RateCase {
    double from;
    double to;
};

class SRCSampleRateConverterRateTest : public ::testing::TestWithParam<RateCase> {};

// Streaming on, block after block, the tone comes out at its own pitch and level and the
// source is never repositioned.
TEST_P(SRCSampleRateConverterRateTest, OfflineStreamsTheToneOnWithoutRepositioning)
{
    const RateCase& c = GetParam();
    ToneInput input(c.from, c.to, true);
    const auto converter = converterFor(c.from, c.to, input);
    ASSERT_TRUE(converter);
    std::vector<float> left;
    std::vector<float> right;
    platform::AudioBufferStorage storage(2, kMaxFrames);
    // Uneven sizes put the block edges at irregular places. They add up to 6346 frames, so the
    // measured window starts at 4141, inside the last three blocks and across two of their seams.
    for (std::uint32_t frames : {1000u, 333u, 1024u, 17u, 900u, 1024u, 1024u, 1024u}) {
        platform::AudioBuffers out = storage.sized(frames);
        std::uint32_t n = frames;
        ASSERT_TRUE(converter->convertIntoBuffer(out, n));
        left.insert(left.end(), out.channel(0), out.channel(0) + n);
        right.insert(right.end(), out.channel(1), out.channel(1) + n);
    }
    EXPECT_EQ(input.positionings, 0);
    const std::size_t window = 2205;   // whole periods at 44.1 kHz and 22.05 kHz
    const std::size_t from = left.size() - window;
    EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(left, ToneInput::kFrequency, from, window, c.to), 0.5, 0.01);
    EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(right, ToneInput::kFrequency, from, window, c.to), 0.25, 0.01);
}

// Restarted on the grid at every seek, a block matches the tone at that very position.
TEST_P(SRCSampleRateConverterRateTest, RealTimeBlocksAfterSeeksMatchTheirPosition)
{
    const RateCase& c = GetParam();
    ToneInput input(c.from, c.to, false);
    const auto converter = converterFor(c.from, c.to, input);
    ASSERT_TRUE(converter);
    platform::AudioBufferStorage storage(2, kMaxFrames);
    // The seeks go both ways, so anything left over from the block before would show as an error.
    for (std::int64_t position : {5000, 123457, 811, 99999, 20000}) {
        input.seek(position);
        platform::AudioBuffers out = storage.sized(512);
        std::uint32_t frames = 512;
        ASSERT_TRUE(converter->convertIntoBuffer(out, frames));
        EXPECT_EQ(input.currentFrame(), position + 512);
        double worst = 0.0;
        for (std::uint32_t i = 0; i < frames; ++i)
            worst = std::max(worst, double(std::abs(out.channel(0)[i] - input.expected(position + i))));
        // At 44.1 kHz the tone changes by up to 0.071 from one frame to the next, so a block
        // displaced by a single frame would exceed this bound.
        EXPECT_LT(worst, 0.01) << "at " << position;
    }
}

// In lowest terms the pairs are 160:147, 1:2, 2:1 and 320:441.
INSTANTIATE_TEST_SUITE_P(Rates, SRCSampleRateConverterRateTest,
                         ::testing::Values(RateCase{48000.0, 44100.0}, RateCase{22050.0, 44100.0},
                                           RateCase{44100.0, 22050.0}, RateCase{32000.0, 44100.0}));

TEST(SRCSampleRateConverterTest, TheFileStartHasItsWarmUpCleared)
{
    ToneInput input(48000.0, 44100.0, false);
    const auto converter = converterFor(48000.0, 44100.0, input);
    ASSERT_TRUE(converter);
    // Without a warm-up the loop below would check nothing.
    ASSERT_GT(converter->spoiledStart(), 0u);
    platform::AudioBufferStorage storage(2, 512);
    platform::AudioBuffers out = storage.sized(512);
    std::uint32_t frames = 512;
    // At position 0 there is no earlier input to warm up on, so the spoiled frames fall inside the
    // answer and must be exact zeros.
    ASSERT_TRUE(converter->convertIntoBuffer(out, frames));
    for (std::uint32_t i = 0; i < converter->spoiledStart(); ++i) ASSERT_EQ(out.channel(0)[i], 0.0f);
    EXPECT_NE(out.channel(0)[converter->spoiledStart() + 3], 0.0f);
}

TEST(SRCSampleRateConverterTest, FailuresAnswerNoWithTheirLogLine)
{
    platform::LogCapture log;
    ToneInput input(48000.0, 44100.0, false);
    const auto converter = converterFor(48000.0, 44100.0, input);
    ASSERT_TRUE(converter);
    platform::AudioBufferStorage storage(2, kMaxFrames);
    platform::AudioBuffers out = storage.sized(512);

    // A real-time block needs its input repositioned, so a refusal fails the call. The log text is
    // matched letter by letter: a changed message in the converter needs the same change here.
    input.refusePositioning = true;
    std::uint32_t frames = 512;
    EXPECT_FALSE(converter->convertIntoBuffer(out, frames));
    EXPECT_TRUE(log.contains("ERROR could ot set current frame"));

    ToneInput offline(48000.0, 44100.0, true);
    const auto streaming = converterFor(48000.0, 44100.0, offline);
    std::uint32_t none = 0;
    EXPECT_FALSE(streaming->convertIntoBuffer(out, none));
    EXPECT_TRUE(log.contains("ERROR numInputFrames: 0"));
    // One frame above the limit given to make.
    std::uint32_t tooMany = kMaxFrames + 1;
    EXPECT_FALSE(streaming->convertIntoBuffer(out, tooMany));

    // A rate that is not a whole number gets no converter.
    EXPECT_EQ(SRCSampleRateConverter::make(atRate(44100.5), atRate(44100.0),
                                           kMaxFrames, offline),
              nullptr);
    // Even at equal rates, 0 as the last argument gives no converter.
    EXPECT_EQ(SRCSampleRateConverter::make(atRate(44100.0), atRate(44100.0),
                                           kMaxFrames, offline, 0),
              nullptr);
}

}  // namespace
