#include "Classes/tracks/QBSourceAudioBlocks.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<float> ramp(std::size_t frames, float start)
{
    std::vector<float> values(frames);
    std::iota(values.begin(), values.end(), start);
    return values;
}

void decode(QBSourceAudioBlocks& blocks, const std::vector<std::vector<float>>& channels, double rate)
{
    std::vector<const float*> pointers;
    for (const auto& channel : channels)
        pointers.push_back(channel.data());
    blocks.readerDecodedSourceFrames(pointers.data(), static_cast<std::uint32_t>(channels.size()),
                                     static_cast<std::uint32_t>(channels.front().size()), rate);
}

// Channel `channel` of the slot's one interleaved buffer.
std::vector<float> channelOf(const QBSourceAudioBlocks& blocks, std::size_t slot, std::uint32_t channel)
{
    const platform::AudioBuffers buffers = blocks.buffers(slot);
    EXPECT_EQ(buffers.count(), 1u);
    EXPECT_EQ(buffers[0].channelCount, blocks.channelCount());
    std::vector<float> samples;
    for (std::uint32_t frame = 0; frame < blocks.frames(slot); ++frame)
        samples.push_back(buffers.channel(0)[frame * blocks.channelCount() + channel]);
    return samples;
}

// The frames decoded while a block is read belong to that block's slot, interleaved and in
// order, however many the decoder hands over at once, also beyond the room the slot was made
// with.
TEST(QBSourceAudioBlocksTest, GathersTheFramesDecodedForEachSlotInOrder)
{
    QBSourceAudioBlocks blocks(44100.0, 2, 3, 1000);
    blocks.beginSlot(0);
    decode(blocks, {ramp(1152, 0.0f), ramp(1152, 5000.0f)}, 44100.0);
    decode(blocks, {ramp(700, 1152.0f), ramp(700, 6152.0f)}, 44100.0);
    blocks.beginSlot(1);
    decode(blocks, {ramp(300, 1852.0f), ramp(300, 6852.0f)}, 44100.0);

    EXPECT_EQ(blocks.frames(0), 1852u);
    EXPECT_EQ(channelOf(blocks, 0, 0), ramp(1852, 0.0f));
    EXPECT_EQ(channelOf(blocks, 0, 1), ramp(1852, 5000.0f));
    EXPECT_EQ(channelOf(blocks, 1, 0), ramp(300, 1852.0f));
    EXPECT_EQ(blocks.buffers(1).frameCount(), 300u);
    EXPECT_EQ(blocks.frames(2), 0u);

    // A slot taken again starts empty.
    blocks.beginSlot(0);
    EXPECT_EQ(blocks.frames(0), 0u);
    decode(blocks, {ramp(10, 2152.0f), ramp(10, 7152.0f)}, 44100.0);
    EXPECT_EQ(channelOf(blocks, 0, 1), ramp(10, 7152.0f));
}

// A mono file's one channel goes to every channel, as the analysis stream spreads it.
TEST(QBSourceAudioBlocksTest, AMonoFilesChannelGoesToEveryChannel)
{
    QBSourceAudioBlocks blocks(48000.0, 2, 2, 512);
    blocks.beginSlot(1);
    decode(blocks, {ramp(600, 1.0f)}, 48000.0);
    EXPECT_EQ(channelOf(blocks, 1, 0), ramp(600, 1.0f));
    EXPECT_EQ(channelOf(blocks, 1, 1), ramp(600, 1.0f));
}

// Frames of another rate (a stream that changes it midway) cannot be measured with the rest:
// they are left out and counted.
TEST(QBSourceAudioBlocksTest, FramesOfAnotherRateAreLeftOut)
{
    QBSourceAudioBlocks blocks(44100.0, 2, 2, 512);
    blocks.beginSlot(0);
    decode(blocks, {ramp(100, 0.0f), ramp(100, 0.0f)}, 44100.0);
    decode(blocks, {ramp(576, 0.0f), ramp(576, 0.0f)}, 22050.0);
    decode(blocks, {ramp(50, 100.0f), ramp(50, 100.0f)}, 44100.0);
    EXPECT_EQ(channelOf(blocks, 0, 0), ramp(150, 0.0f));
    EXPECT_EQ(blocks.droppedFrames(), 576u);
}

}  // namespace
