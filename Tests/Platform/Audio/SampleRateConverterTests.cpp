/*
 * Exercises the rate converter in its two modes of use. In push mode the caller hands over input
 * in pieces and the converter reports how much it consumed and produced; a call with null input
 * then drains what it still holds. In pull mode the caller asks for a fixed number of output
 * frames and the converter fetches input through a callback. The push test measures length, timing
 * and level, while the pull test looks for gaps inside and between requests.
 */
#include "Platform/Audio/SampleRateConverter.h"
#include "Platform/Audio/AudioBufferStorage.h"

#include <gtest/gtest.h>

#include "Support/DecodedAudio.h"
#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using qbtest::SignalProbe;

struct PushCase {
    const char* name;
    double inputRate;
    double outputRate;
    std::size_t pieceFrames;   // how the input is handed over
};

class SampleRateConverterPushTest : public ::testing::TestWithParam<PushCase> {};

// Pushed in pieces and ended, a second of input becomes a second of output, in line with it:
// a click keeps its time and a tone its level.
TEST_P(SampleRateConverterPushTest, PushedInputComesOutInLineAndWhole)
{
    const PushCase& c = GetParam();
    const auto inputFrames = std::size_t(c.inputRate);
    const auto click = std::size_t(c.inputRate / 4);
    std::vector<float> input = SignalProbe::sine(1000.0, inputFrames, 0.25f, c.inputRate);
    // The click stands at full scale over a tone of 0.25, so the loudest output sample marks its
    // place. From 48000 to 44100 Hz it moves from frame 12000 to 11025.
    input[click] = 1.0f;
    auto made = platform::SampleRateConverter::make(c.inputRate, c.outputRate, 1);
    ASSERT_TRUE(made) << made.error().description();
    platform::SampleRateConverter& converter = *made.value();
    // The spare 4096 frames let a converter that produces too much show it in the final count,
    // instead of being stopped at the expected length by a full buffer.
    std::vector<float> output(std::size_t(c.outputRate) + 4096);
    std::size_t out = 0;
    // The loop has no step of its own: it advances by what was consumed, which may be less than
    // was offered.
    for (std::size_t in = 0; in < inputFrames;) {
        const float* piece[1] = {input.data() + in};
        float* into[1] = {output.data() + out};
        std::size_t consumed = 0;
        std::size_t produced = 0;
        converter.process(piece, std::min(c.pieceFrames, inputFrames - in), into, output.size() - out, consumed, produced);
        // A call that neither takes nor gives anything would repeat forever, so it ends the test.
        ASSERT_GT(consumed + produced, 0u);
        in += consumed;
        out += produced;
    }
    // Starts at 1 only to enter the loop. Null input with no frames marks the end of the signal,
    // and draining goes on until a call yields nothing.
    for (std::size_t produced = 1; produced > 0;) {
        float* into[1] = {output.data() + out};
        std::size_t consumed = 0;
        converter.process(nullptr, 0, into, output.size() - out, consumed, produced);
        out += produced;
    }
    EXPECT_EQ(out, std::size_t(c.outputRate));
    output.resize(out);
    EXPECT_NEAR(double(qbtest::DecodedAudio::loudest(output)), c.outputRate / 4, 1.0);
    // The measurement starts half a second in, well after the click at a quarter second, which
    // would otherwise disturb the level.
    const auto from = std::size_t(c.outputRate / 2);
    EXPECT_NEAR(SignalProbe::toneAmplitude(output, 1000.0, from, from / 2, c.outputRate), 0.25, 0.003);
}

// 999 doesn't divide 48000, so that case also ends on a short piece.
INSTANTIATE_TEST_SUITE_P(Table, SampleRateConverterPushTest,
    ::testing::Values(PushCase{"down48To44k1InOnePiece", 48000.0, 44100.0, 48000},
                      PushCase{"down48To44k1InOddPieces", 48000.0, 44100.0, 999},
                      PushCase{"up22k05To44k1", 22050.0, 44100.0, 512},
                      PushCase{"up8kTo48k", 8000.0, 48000.0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct PullCase {
    const char* name;
    double inputRate;
    double outputRate;
    // Counted in output frames; it serves both as the limit given to make() and as the size of
    // each request.
    std::uint32_t requestFrames;
};

class SampleRateConverterPullTest : public ::testing::TestWithParam<PullCase> {};

struct ToneSource {
    double rate = 0.0;
    std::size_t frame = 0;
};

// Computes each sample from the absolute frame number, so the tone runs on unbroken however the
// converter splits its requests. The counter also records how much input was drawn in total.
bool pullTone(void* context, platform::AudioBuffers& into, std::uint32_t frames) noexcept
{
    auto& source = *static_cast<ToneSource*>(context);
    for (std::uint32_t n = 0; n < frames; ++n)
        into.channel(0)[n] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * double(source.frame + n) / source.rate));
    source.frame += frames;
    return true;
}

// Pulled in large requests, as a file reader converts a file for analysis, every request
// comes back whole: a continuous tone, with no silence at the end of a request.
TEST_P(SampleRateConverterPullTest, EveryRequestComesBackWhole)
{
    const PullCase& c = GetParam();
    auto made = platform::SampleRateConverter::make(c.inputRate, c.outputRate, 1, c.requestFrames);
    ASSERT_TRUE(made) << made.error().description();
    ToneSource source{c.inputRate, 0};
    platform::AudioBufferStorage block(1, c.requestFrames);
    std::vector<float> output;
    for (int request = 0; request < 6; ++request) {
        platform::AudioBuffers buffers = block.sized(c.requestFrames);
        made.value()->render(buffers, c.requestFrames, &pullTone, &source);
        output.insert(output.end(), buffers.channel(0), buffers.channel(0) + c.requestFrames);
    }
    // Past the filter's start, the tone keeps its level in every stretch of a millisecond.
    const auto stretch = std::size_t(c.outputRate / 1000.0);
    // A millisecond holds 0.44 of a 440 Hz cycle. Even a stretch centred on a zero crossing
    // reaches about 0.98 of the peak, near 0.245, so a sound tone stays well above 0.1 and a short
    // gap drops below it.
    for (std::size_t from = c.requestFrames / 2; from + stretch <= output.size(); from += stretch) {
        float peak = 0.0f;
        for (std::size_t n = from; n < from + stretch; ++n)
            peak = std::max(peak, std::abs(output[n]));
        ASSERT_GT(peak, 0.1f) << "silence at output frame " << from;
    }
    // Input and output must cover about the same time. Six requests of 16384 frames at 22050 Hz
    // last 4.46 s, which takes about 196608 input frames at 44100 Hz.
    EXPECT_NEAR(double(source.frame) / c.inputRate, double(output.size()) / c.outputRate, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Table, SampleRateConverterPullTest,
    ::testing::Values(PullCase{"down44k1To22k05", 44100.0, 22050.0, 16384},
                      PullCase{"down48To22k05", 48000.0, 22050.0, 16384},
                      PullCase{"down96To44k1", 96000.0, 44100.0, 4096}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
