#include "Platform/Audio/OggVorbisDecoder.h"

#include "Platform/Audio/AudioBufferStorage.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"

#include <algorithm>
#include <cmath>

namespace {

TEST(OggVorbisDecoderTest, DecodesAndSeeksSampleExactly)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(44100, 10000);
    const std::string path = files.encode(files.writeWav("in.wav", source), "tone.ogg", "-c:a libvorbis -q:a 6");
    ASSERT_FALSE(path.empty());
    auto opened = platform::OggVorbisDecoder::open(path);
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    EXPECT_EQ(decoder.sampleRate(), 44100.0);
    EXPECT_EQ(decoder.channelCount(), 2u);
    EXPECT_TRUE(decoder.isSeekable());
    EXPECT_EQ(decoder.totalFrames(), 44100);

    platform::AudioBufferStorage storage(2, 44100);
    platform::AudioBuffers all = storage.sized(44100);
    std::uint32_t frames = 44100;
    ASSERT_TRUE(decoder.read(all, frames).ok());
    ASSERT_EQ(frames, 44100u);
    const float* left = all.channel(0);
    const auto click = std::max_element(left, left + frames, [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_NEAR(double(click - left), 10000.0, 1.0);

    ASSERT_TRUE(decoder.seek(20000).ok());
    EXPECT_EQ(decoder.tell(), 20000);
    platform::AudioBufferStorage partStorage(2, 100);
    platform::AudioBuffers part = partStorage.sized(100);
    std::uint32_t partFrames = 100;
    ASSERT_TRUE(decoder.read(part, partFrames).ok());
    ASSERT_EQ(partFrames, 100u);
    for (std::uint32_t i = 0; i < partFrames; ++i) EXPECT_NEAR(part.channel(1)[i], all.channel(1)[20000 + i], 1e-6);
}

TEST(OggVorbisDecoderTest, BytesThatAreNotOggFailWithTheLibrarysCode)
{
    qbtest::AudioFixtureFiles files;
    const auto opened = platform::OggVorbisDecoder::open(files.writeBytes("bad.ogg", std::vector<std::uint8_t>(5000, 0x42)));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().domain(), "OVErrorDomain");
    EXPECT_NE(opened.error().code(), 0);
}

}  // namespace
