/*
 * Feeds planar float frames to an asynchronous file writer and checks that each frame is accounted
 * for. The first two tests hold the writer back through its beforeWrite hook, once with room in
 * the ring for everything and once with too little. They then call finish, and only after that
 * compare the final counters with what the decoder reads back from the file. The last test counts
 * allocations made by writeAsync alone.
 */
#include "Platform/Audio/AsyncAudioFileWriter.h"

#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/RealTime/AudioThreadScope.h"

#include "Support/AllocationCounter.h"
#include "Support/DecodedAudio.h"
#include "Support/SignalProbe.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using platform::AsyncAudioFileWriter;
using platform::AudioFileKind;

constexpr double kRate = 44100.0;

// Frame n of channel c carries (n + c) / 2^20: order and gaps show exactly in a 16-bit file
// only per step, so the check reads the ramp back through PCM at full precision instead.
std::vector<float> ramp(std::size_t from, std::size_t count, float offset)
{
    // The values climb from offset to just under offset + 0.5 and start again after 32768 frames;
    // with offset 0, frame 16384 is 0.25. Neighbouring frames differ by 1/65536, so a lost block
    // of 128 frames would shift what follows by 128/65536, far above the 1/32768 the check allows.
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = float(((from + i) % 32768) / 32768.0) * 0.5f + offset;
    return samples;
}

void queue(AsyncAudioFileWriter& writer, std::size_t from, std::size_t frames)
{
    // These vectors die when the function returns, so the later comparison with the file also
    // shows that writeAsync needs its samples only during the call.
    const auto left = ramp(from, frames, 0.0f);
    const auto right = ramp(from, frames, -0.5f);
    const float* pointers[2] = {left.data(), right.data()};
    writer.writeAsync(pointers, std::uint32_t(frames));
}

std::vector<std::vector<float>> decode(const std::string& path)
{
    auto decoder = platform::AudioFileDecoder::open(path);
    EXPECT_TRUE(decoder);
    if (!decoder) return {};
    return qbtest::DecodedAudio::readAll(*decoder.value());
}

TEST(AsyncAudioFileWriter, AStalledWriterLosesNothingTheRingCanHold)
{
    qbtest::TemporaryFolder folder;
    std::atomic<bool> stalled{false};
    AsyncAudioFileWriter::Options options;
    options.beforeWrite = [&] {
        // exchange returns the former value, so only the first write sleeps and later ones go
        // straight on.
        if (!stalled.exchange(true)) std::this_thread::sleep_for(std::chrono::seconds(2));
    };
    auto writer = AsyncAudioFileWriter::create(folder.pathOf("stall.wav"), AudioFileKind::wavPcm16, kRate, 2,
                                               std::move(options));
    ASSERT_TRUE(writer);
    // Ten seconds are 441000 frames, twice the 220500 queued below, so the stall alone can't fill
    // the ring.
    ASSERT_GE((*writer)->capacityFrames(), std::uint64_t(10 * kRate));
    // Five seconds while the writer sleeps through its first write.
    const std::size_t total = std::size_t(5 * kRate);
    // The total is no multiple of 128: after 1722 full blocks the min leaves a last one of 84
    // frames.
    for (std::size_t at = 0; at < total; at += 128) queue(**writer, at, std::min<std::size_t>(128, total - at));
    ASSERT_TRUE((*writer)->finish().ok());
    EXPECT_EQ((*writer)->lostFrames(), 0u);
    EXPECT_EQ((*writer)->framesQueued(), total);
    EXPECT_EQ((*writer)->framesWritten(), total);
    const auto decoded = decode(folder.pathOf("stall.wav"));
    ASSERT_EQ(decoded.size(), 2u);
    ASSERT_EQ(decoded[0].size(), total);
    EXPECT_LE(qbtest::SignalProbe::largestDifference(decoded[0], ramp(0, total, 0.0f)), 1.0 / 32768.0);
    EXPECT_LE(qbtest::SignalProbe::largestDifference(decoded[1], ramp(0, total, -0.5f)), 1.0 / 32768.0);
}

TEST(AsyncAudioFileWriter, AFullRingCountsTheFramesItHadNoRoomFor)
{
    qbtest::TemporaryFolder folder;
    std::atomic<bool> release{false};
    AsyncAudioFileWriter::Options options;
    options.ringSeconds = 0.1;
    options.beforeWrite = [&] {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto writer = AsyncAudioFileWriter::create(folder.pathOf("full.wav"), AudioFileKind::wavPcm16, kRate, 2,
                                               std::move(options));
    ASSERT_TRUE(writer);
    const std::uint64_t capacity = (*writer)->capacityFrames();
    // The writer takes at most one block out before it blocks; the ring then fills.
    const std::size_t block = 512;
    // Three times the capacity in whole blocks: a ring of 4608 frames would be offered 27 blocks,
    // more than it and the one block taken out can hold.
    const std::size_t blocks = std::size_t(capacity / block) * 3;
    for (std::size_t i = 0; i < blocks; ++i) queue(**writer, i * block, block);
    EXPECT_EQ((*writer)->framesWritten(), 0u) << "the file has taken nothing while its first write is held";
    // This must come before finish, since the hook keeps the first write waiting until it is set.
    release = true;
    ASSERT_TRUE((*writer)->finish().ok());
    EXPECT_EQ((*writer)->framesWritten(), (*writer)->framesQueued());
    const std::uint64_t lost = (*writer)->lostFrames();
    EXPECT_GT(lost, 0u);
    // A frame is either queued or lost, never both or neither, so the two counts add up to
    // everything offered.
    EXPECT_EQ((*writer)->framesQueued() + lost, blocks * block);
    const auto decoded = decode(folder.pathOf("full.wav"));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].size(), (*writer)->framesQueued());
}

TEST(AsyncAudioFileWriter, QueueingAllocatesNothing)
{
    qbtest::TemporaryFolder folder;
    auto writer = AsyncAudioFileWriter::create(folder.pathOf("quiet.caf"), AudioFileKind::cafIma4, kRate, 2);
    ASSERT_TRUE(writer);
    const std::vector<float> silence(128, 0.0f);
    const float* pointers[2] = {silence.data(), silence.data()};
    (*writer)->writeAsync(pointers, 128);
    {
        // One write has already been made outside this block, so the count covers steady queueing
        // only, and finish stays outside it too. That first write is why the total below is 1001
        // blocks.
        const platform::rt::AudioThreadScope audioThread;
        const qbtest::AllocationCounter allocations;
        for (int i = 0; i < 1000; ++i) (*writer)->writeAsync(pointers, 128);
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_TRUE((*writer)->finish().ok());
    EXPECT_EQ((*writer)->framesQueued(), 1001u * 128u);
}

}  // namespace
