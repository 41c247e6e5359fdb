/*
 * These tests pull audio through the converter from a source that delivers a constant and then
 * runs dry. They check the rate ratio, the silence after the input ends, and the refusal of
 * requests that do not fit.
 */
#include "Classes/QBFilePlayer/QBFormatConverterPCM.h"

#include "Platform/Audio/AudioBufferStorage.h"

#include <gtest/gtest.h>

namespace {

// Gives a constant until its budget of frames is spent.
struct BudgetSource final : QBAudioInputDataDelegate {
    std::uint32_t budget = 0;
    bool provideAudioInputIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override
    {
        // The request is cut to what is left and written back, so a spent source reports 0 frames
        // while still returning true. The clamp also keeps the unsigned subtraction below from
        // wrapping.
        numFrames = std::min(numFrames, budget);
        budget -= numFrames;
        for (std::uint32_t c = 0; c < buffer.count(); ++c)
            for (std::uint32_t i = 0; i < numFrames; ++i) buffer.channel(c)[i] = 0.5f;
        return true;
    }
};

TEST(QBFormatConverterPCMTest, RatioIsOutputRateOverInputRate)
{
    BudgetSource source;
    auto same = QBFormatConverterPCM::make(platform::StreamFormat::render(2), platform::StreamFormat::render(2), 4096, source);
    auto up = QBFormatConverterPCM::make({22050.0, 2}, platform::StreamFormat::render(2), 4096, source);
    ASSERT_TRUE(same && up);
    // Exact comparison is fine here because 1 and 2 are exactly representable as floats.
    EXPECT_EQ(same->resamplingRateRatio(), 1.0f);
    EXPECT_EQ(up->resamplingRateRatio(), 2.0f);
}

TEST(QBFormatConverterPCMTest, InputThatRunsOutConvertsToSilenceNotStaleData)
{
    BudgetSource source;
    // At 48000 Hz in and 44100 Hz out, 4410 frames become about 4410 × 44100 / 48000 ≈ 4052. Frame
    // 2000 therefore lies inside the signal and frame 8000 well past its end.
    source.budget = 4410;
    auto converter = QBFormatConverterPCM::make({48000.0, 2}, platform::StreamFormat::render(2), 8192, source);
    ASSERT_TRUE(converter);
    platform::AudioBufferStorage storage(2, 8192);
    platform::AudioBuffers buffers = storage.sized(8192);
    std::uint32_t frames = 8192;
    ASSERT_TRUE(converter->convertIntoBuffer(buffers, frames));
    EXPECT_NEAR(buffers.channel(0)[2000], 0.5f, 0.01f);
    EXPECT_EQ(buffers.channel(1)[8000], 0.0f);
}

TEST(QBFormatConverterPCMTest, RefusesABufferListWithTooFewBuffers)
{
    BudgetSource source;
    auto converter = QBFormatConverterPCM::make({48000.0, 2}, platform::StreamFormat::render(2), 1024, source);
    platform::AudioBufferStorage mono(1, 1024);
    platform::AudioBuffers buffers = mono.sized(1024);
    // 512 frames are within the limit of 1024, which leaves the missing second channel as the
    // reason for refusal.
    std::uint32_t frames = 512;
    EXPECT_FALSE(converter->convertIntoBuffer(buffers, frames));
    platform::AudioBufferStorage stereo(2, 4096);
    // The storage has both channels and room for 4096 frames, so neither of those can cause this
    // refusal.
    platform::AudioBuffers big = stereo.sized(4096);
    frames = 2048;   // more than the converter was made for
    EXPECT_FALSE(converter->convertIntoBuffer(big, frames));
}

}  // namespace
