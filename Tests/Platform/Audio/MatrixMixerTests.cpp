/*
 * Checks the matrix mixer's gain law, its meters and its refusals with two stereo buses mixed into
 * four outputs. The sources play constants, so an expected output is plain arithmetic on the level
 * array. The fixture initialises the mixer, attaches the sources and reads the levels back; a test
 * edits that local copy through level(), and render() hands the whole array to the mixer before
 * pulling one cycle. Edits therefore reach the mixer at the next render() and not before.
 */
#include "Platform/Audio/MatrixMixer.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/MixerParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::AudioScope;

// Feeds each bus a constant per channel: bus b channel c plays (b + 1) × 0.1 + c × 0.01.
platform::Status busConstant(void*, std::uint32_t&, const platform::RenderTime&, std::uint32_t bus,
                             std::uint32_t frames, platform::AudioBuffers& io) noexcept
{
    // The time is ignored, so the signal is the same in each cycle and has no seam between cycles.
    for (std::uint32_t c = 0; c < io.count(); ++c)
        for (std::uint32_t i = 0; i < frames; ++i) io.channel(c)[i] = float(bus + 1) * 0.1f + float(c) * 0.01f;
    return {};
}

// Two stereo buses into four outputs.
class MatrixMixerFixture {
public:
    MatrixMixerFixture()
    {
        // Bus count and output width come before initialize(), because the size of the level array
        // read at the end follows from them: (4 + 1) × (4 + 1) values.
        mixer.setElementCount(AudioScope::input, 2);
        mixer.setStreamFormat(AudioScope::output, 0, platform::StreamFormat::render(4));
        mixer.initialize();
        for (std::uint32_t bus = 0; bus < 2; ++bus)
            mixer.applyInputSource(bus, platform::InputSource::renderCallback({&busConstant, nullptr}));
        mixer.levels(levels);
    }
    // Rows are input channels and columns output channels, five to a row. Index 4 on either axis
    // is the volume: level(0, 4) is element 4, the volume of input 0; level(4, 2) is element 22,
    // the volume of output 2; level(4, 4) is element 24, the master.
    float& level(std::uint32_t input, std::uint32_t output) { return levels[input * 5 + output]; }
    std::vector<float> render()
    {
        mixer.setLevels(levels);
        std::uint32_t flags = 0;
        platform::AudioBuffers io = out.sized(64);
        EXPECT_TRUE(mixer.render(flags, {}, 0, 64, io).ok());
        // Reads frame 7 of the very cycle that follows setLevels(), so new levels must be in full
        // effect by then for the expected values to hold.
        return {io.channel(0)[7], io.channel(1)[7], io.channel(2)[7], io.channel(3)[7]};
    }

    const platform::rt::AudioThreadScope audioThread;   // the test renders as the render thread
    platform::MatrixMixer mixer;
    platform::AudioBufferStorage out{4, 64};
    std::vector<float> levels;
};

// All crosspoints start at 0 and volumes at 1, so a test need only open the crosspoints it uses;
// until then the output is silent although both sources play.
TEST(MatrixMixerTest, LevelArrayHasAVolumeColumnAndRowAndStartsClosedAtUnityVolumes)
{
    MatrixMixerFixture f;
    std::uint32_t inputs = 0, outputs = 0;
    f.mixer.dimensions(inputs, outputs);
    EXPECT_EQ(inputs, 4u);
    EXPECT_EQ(outputs, 4u);
    ASSERT_EQ(f.levels.size(), 25u);
    EXPECT_EQ(f.level(0, 0), 0.0f);
    EXPECT_EQ(f.level(0, 4), 1.0f);   // input volume
    EXPECT_EQ(f.level(4, 2), 1.0f);   // output volume
    EXPECT_EQ(f.level(4, 4), 1.0f);   // master
    EXPECT_EQ(f.render(), (std::vector<float>{0, 0, 0, 0}));
}

struct MixCase {
    // Also becomes the suffix of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there.
    const char* name;
    // input channel, output channel, level; then input volume of channel 0, output volume 0, master
    std::vector<std::tuple<int, int, float>> crosspoints;
    float inputVolume0;
    float outputVolume0;
    float master;
    std::vector<float> expected;
};

class MatrixMixerLawTest : public ::testing::TestWithParam<MixCase> {};

// For instance, "inputVolume" sends input 0 to outputs 0 and 2 at volume 0.5 and gives 0.1 × 0.5 =
// 0.05 on both. "outputVolume" scales output 0 alone: 0.1 × 0.25 = 0.025, while output 1 keeps
// 0.1. "crosspoint" gives 0.21 × 0.5 = 0.105.
TEST_P(MatrixMixerLawTest, OutputIsMasterTimesOutputVolumeTimesSumOfInputVolumeTimesLevelTimesInput)
{
    MatrixMixerFixture f;
    for (const auto& [input, output, value] : GetParam().crosspoints) f.level(input, output) = value;
    f.level(0, 4) = GetParam().inputVolume0;
    f.level(4, 0) = GetParam().outputVolume0;
    f.level(4, 4) = GetParam().master;
    const std::vector<float> got = f.render();
    for (std::size_t o = 0; o < 4; ++o) EXPECT_NEAR(got[o], GetParam().expected[o], 1e-6) << "output " << o;
}

// Inputs: bus 0 L = 0.1, R = 0.11; bus 1 L = 0.2, R = 0.21 (input channels 0..3).
INSTANTIATE_TEST_SUITE_P(Table, MatrixMixerLawTest,
    ::testing::Values(
        MixCase{"straight", {{0, 0, 1}, {1, 1, 1}}, 1, 1, 1, {0.1f, 0.11f, 0, 0}},
        MixCase{"sum", {{0, 0, 1}, {2, 0, 1}}, 1, 1, 1, {0.3f, 0, 0, 0}},
        MixCase{"crosspoint", {{3, 3, 0.5f}}, 1, 1, 1, {0, 0, 0, 0.105f}},
        MixCase{"inputVolume", {{0, 0, 1}, {0, 2, 1}}, 0.5f, 1, 1, {0.05f, 0, 0.05f, 0}},
        MixCase{"outputVolume", {{0, 0, 1}, {0, 1, 1}}, 1, 0.25f, 1, {0.025f, 0.1f, 0, 0}},
        MixCase{"master", {{0, 0, 1}, {1, 1, 1}}, 1, 1, 0.5f, {0.05f, 0.055f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixMixerTest, DisabledBusIsLeftOut)
{
    MatrixMixerFixture f;
    f.level(0, 0) = 1;
    f.level(2, 0) = 1;
    ASSERT_TRUE(f.mixer.setParameter(platform::MixerParameter::enable, AudioScope::input, 1, 0.0f).ok());
    EXPECT_NEAR(f.render()[0], 0.1f, 1e-6);
}

// A constant signal's average power equals its level, so 0.05 reads as about -26.02 dB. Output 0
// reads the same, since input 0 alone feeds it and its own volume and the master are 1.
TEST(MatrixMixerTest, PostGainAveragePowerOfInputAndOutputChannels)
{
    MatrixMixerFixture f;
    f.level(0, 0) = 1;
    f.level(0, 4) = 0.5f;
    ASSERT_TRUE(f.mixer.setMeteringEnabled(AudioScope::input, 0, true).ok());
    ASSERT_TRUE(f.mixer.setMeteringEnabled(AudioScope::output, 0, true).ok());
    // Pushes the edited levels and runs the cycle that the meters measure; the powers are read
    // after it.
    f.render();
    float input = 0, output = 0;
    ASSERT_TRUE(f.mixer.parameter(platform::MixerParameter::postAveragePower, AudioScope::input, 0, input).ok());
    ASSERT_TRUE(f.mixer.parameter(platform::MixerParameter::postAveragePower, AudioScope::output, 0, output).ok());
    EXPECT_NEAR(input, 20.0 * std::log10(0.05), 1e-3);    // 0.1 after an input volume of 0.5
    EXPECT_NEAR(output, 20.0 * std::log10(0.05), 1e-3);
    float unused = 0;
    // Element 9 is beyond the four input channels, so the query must return an error and not a
    // stale value.
    EXPECT_EQ(f.mixer.parameter(platform::MixerParameter::postAveragePower, AudioScope::input, 9, unused),
              platform::audioStatus(platform::AudioError::invalidElement));
}

// The initialised mixer needs 25 values and refuses 3. Nine values would fit a mixer of two inputs
// and two outputs, yet a mixer that was not initialised answers notInitialized.
TEST(MatrixMixerTest, LevelsOfTheWrongSizeOrBeforeInitialisingAreRefused)
{
    MatrixMixerFixture f;
    EXPECT_FALSE(f.mixer.setLevels(std::vector<float>(3, 1.0f)).ok());
    platform::MatrixMixer fresh;
    EXPECT_EQ(fresh.setLevels(std::vector<float>(9, 1.0f)), platform::audioStatus(platform::AudioError::notInitialized));
}

}  // namespace
