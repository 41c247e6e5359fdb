/*
 * Checks that the zero reader gives silence with the length taken from its options, and keeps a
 * frame position that both reading and setting move.
 */
#include "Classes/QBFilePlayer/ZeroFileReader.h"

#include "Platform/Audio/AudioBufferStorage.h"

#include <gtest/gtest.h>

namespace {

DJFileReaderOptions cachedCount(std::int64_t frames)
{
    DJFileReaderOptions options;
    options.cachedFileFrameCount = frames;
    return options;
}

TEST(ZeroFileReaderTest, DeliversSilenceOfTheCachedLength)
{
    auto reader = platform::make<ZeroFileReader>(cachedCount(441000));
    EXPECT_EQ(reader->fileFrameCount(), 441000);
    EXPECT_EQ(reader->sampleRate(), 44100.0f);
    EXPECT_EQ(reader->renderFormat(), platform::StreamFormat());
    platform::AudioBufferStorage storage(2, 64);
    // A nonzero sample put there beforehand shows that the reader writes its zeros; one that left
    // the buffer alone would fail.
    storage.buffers().channel(0)[5] = 1.0f;
    platform::AudioBuffers buffers = storage.sized(64);
    std::uint32_t frames = 64;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    EXPECT_EQ(frames, 64u);
    EXPECT_EQ(buffers.channel(0)[5], 0.0f);
    EXPECT_EQ(reader->currentFrame(), 64);
    ASSERT_TRUE(reader->setCurrentFrame(1000));
    EXPECT_EQ(reader->currentFrame(), 1000);
}

}  // namespace
