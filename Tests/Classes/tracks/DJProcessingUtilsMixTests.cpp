#include "Classes/tracks/DJProcessingUtils.h"

#include "Platform/Audio/AudioBufferStorage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MixCase {
    const char* name;
    std::uint32_t channels;
    std::uint32_t frames;      // asked for
    std::size_t monoSize;      // room in the mono buffer
    std::uint32_t written;     // frames written
};

class DJProcessingUtilsMixTest : public ::testing::TestWithParam<MixCase> {};

// Each mono sample is the mean of the channels' samples at that frame; no more frames are
// written than asked for or than the mono buffer holds, and what lies beyond stays.
TEST_P(DJProcessingUtilsMixTest, WritesTheMeanOfTheChannels)
{
    const MixCase& c = GetParam();
    platform::AudioBufferStorage storage(c.channels, 64);
    platform::AudioBuffers buffers = storage.sized(64);
    for (std::uint32_t channel = 0; channel < c.channels; ++channel)
        for (std::uint32_t frame = 0; frame < 64; ++frame)
            buffers.channel(channel)[frame] = static_cast<float>((channel + 1) * frame) - 0.25f * static_cast<float>(channel);
    std::vector<float> mono(c.monoSize, 99.0f);
    EXPECT_EQ(DJProcessingUtils::mixToMono(buffers, c.frames, mono), c.written);
    for (std::uint32_t frame = 0; frame < c.written; ++frame) {
        float sum = 0.0f;
        for (std::uint32_t channel = 0; channel < c.channels; ++channel)
            sum += buffers.channel(channel)[frame];
        EXPECT_FLOAT_EQ(mono[frame], sum / static_cast<float>(c.channels)) << "frame " << frame;
    }
    for (std::size_t frame = c.written; frame < mono.size(); ++frame)
        EXPECT_EQ(mono[frame], 99.0f) << "frame " << frame;
}

INSTANTIATE_TEST_SUITE_P(Layouts, DJProcessingUtilsMixTest,
                         ::testing::Values(MixCase{"Mono", 1, 40, 64, 40}, MixCase{"Stereo", 2, 64, 64, 64},
                                           MixCase{"ThreeChannels", 3, 33, 64, 33},
                                           MixCase{"StereoIntoSmallerRoom", 2, 64, 20, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
