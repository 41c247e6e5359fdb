#include "Platform/Audio/SampleRateConverter.h"

#include <gtest/gtest.h>

#include "Support/DecodedAudio.h"
#include "Support/SignalProbe.h"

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
    input[click] = 1.0f;
    auto made = platform::SampleRateConverter::make(c.inputRate, c.outputRate, 1);
    ASSERT_TRUE(made) << made.error().description();
    platform::SampleRateConverter& converter = *made.value();
    std::vector<float> output(std::size_t(c.outputRate) + 4096);
    std::size_t out = 0;
    for (std::size_t in = 0; in < inputFrames;) {
        const float* piece[1] = {input.data() + in};
        float* into[1] = {output.data() + out};
        std::size_t consumed = 0;
        std::size_t produced = 0;
        converter.process(piece, std::min(c.pieceFrames, inputFrames - in), into, output.size() - out, consumed, produced);
        ASSERT_GT(consumed + produced, 0u);
        in += consumed;
        out += produced;
    }
    for (std::size_t produced = 1; produced > 0;) {
        float* into[1] = {output.data() + out};
        std::size_t consumed = 0;
        converter.process(nullptr, 0, into, output.size() - out, consumed, produced);
        out += produced;
    }
    EXPECT_EQ(out, std::size_t(c.outputRate));
    output.resize(out);
    EXPECT_NEAR(double(qbtest::DecodedAudio::loudest(output)), c.outputRate / 4, 1.0);
    const auto from = std::size_t(c.outputRate / 2);
    EXPECT_NEAR(SignalProbe::toneAmplitude(output, 1000.0, from, from / 2, c.outputRate), 0.25, 0.003);
}

INSTANTIATE_TEST_SUITE_P(Table, SampleRateConverterPushTest,
    ::testing::Values(PushCase{"down48To44k1InOnePiece", 48000.0, 44100.0, 48000},
                      PushCase{"down48To44k1InOddPieces", 48000.0, 44100.0, 999},
                      PushCase{"up22k05To44k1", 22050.0, 44100.0, 512},
                      PushCase{"up8kTo48k", 8000.0, 48000.0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
