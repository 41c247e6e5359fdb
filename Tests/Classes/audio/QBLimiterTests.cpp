/*
 * Tests the limiter on plain buffers, on the output of a matrix mixer and under a render thread
 * that runs while its limiters are swapped. Channels 0 and 1 form the main pair, 2 and 3 the cue
 * pair, and the multi-channel and split settings decide which are limited and which share a gain.
 * The buffer tests fill a block, let processBuffer() change it in place and compare the result, so
 * the input has to be written again for each block.
 */
#include "Classes/audio/QBLimiter.h"

#include "Classes/audio/MatrixMixerRig.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The limiter's ceiling of -1 dB as a linear level, about 0.891.
const float kThreshold = std::pow(10.0f, -1.0f / 20.0f);
constexpr std::uint32_t kFrames = 4096;

platform::Ref<QBLimiter> makeLimiter(bool enabled, bool multiChannel)
{
    auto limiter = QBLimiter::limiterWithFormat(platform::StreamFormat::render(4), kFrames);
    limiter->setEnabled(enabled);
    limiter->setMultiChannelOutput(multiChannel);
    return limiter;
}

// Four channels of constants, limited in one block; the last frame of each channel.
std::array<float, 4> limit(QBLimiter& limiter, std::array<float, 4> levels)
{
    platform::AudioBufferStorage storage(4, kFrames);
    platform::AudioBuffers io = storage.sized(kFrames);
    for (std::uint32_t c = 0; c < 4; ++c) std::fill(io.channel(c), io.channel(c) + kFrames, levels[c]);
    const platform::rt::AudioThreadScope audioThread;
    limiter.processBuffer(io, kFrames);
    // The last frame is read because the gain has had the whole block to settle by then.
    return {io.channel(0)[kFrames - 1], io.channel(1)[kFrames - 1], io.channel(2)[kFrames - 1],
            io.channel(3)[kFrames - 1]};
}

// One routing setup with a constant level for each of the four channels, and the levels expected
// once the gain has settled.
struct RouteCase {
    const char* name;
    bool enabled;
    bool multiChannel;
    bool split;
    std::array<float, 4> input;
    std::array<float, 4> expected;
};
class QBLimiterRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(QBLimiterRouteTest, LimitsThePairsTheRouteCarries)
{
    const RouteCase& c = GetParam();
    auto limiter = makeLimiter(c.enabled, c.multiChannel);
    limiter->setUseSplitOutput(c.split);
    const auto out = limit(*limiter, c.input);
    for (std::size_t o = 0; o < 4; ++o) {
        // When limiting, a small tolerance covers the settling gain. When switched off, the bits
        // must match, so even a multiplication that rounds would fail.
        if (c.enabled) EXPECT_NEAR(out[o], c.expected[o], 1e-4f) << "channel " << o;
        else EXPECT_EQ(std::bit_cast<std::uint32_t>(out[o]), std::bit_cast<std::uint32_t>(c.expected[o])) << "channel " << o;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, QBLimiterRouteTest,
    ::testing::Values(
        RouteCase{"OffPassesPeaksAboveFullScale", false, true, false, {1.5f, -2.0f, 3.0f, 0.5f}, {1.5f, -2.0f, 3.0f, 0.5f}},
        RouteCase{"TwoChannelRouteLeavesTheCueAlone", true, false, false, {2.0f, 2.0f, 3.0f, 3.0f},
                  {kThreshold, kThreshold, 3.0f, 3.0f}},
        RouteCase{"FourChannelRouteLimitsTheCueOnItsOwn", true, true, false, {0.5f, 0.5f, 3.0f, 0.5f},
                  {0.5f, 0.5f, kThreshold, 0.5f * kThreshold / 3.0f}},
        RouteCase{"LinkedMainPair", true, false, false, {2.0f, 0.5f, 0, 0}, {kThreshold, 0.25f * kThreshold, 0, 0}},
        RouteCase{"SplitOutputKeepsTheMainSideWhenTheCueSideIsLoud", true, false, true, {0.5f, 2.0f, 0, 0},
                  {0.5f, kThreshold, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QBLimiterTest, LimitsTheMatrixOutputAfterEachRender)
{
    qbtest::MatrixMixerRig rig;
    // Sends the left input to output 0 and the right to output 1 at unity, so the limiter sees the
    // played levels as they are.
    rig.wrapper->setVolumeAtInputBusChannelForOutput(1.0f, 0, 0, 0);
    rig.wrapper->setVolumeAtInputBusChannelForOutput(1.0f, 0, 1, 1);
    rig.wrapper->applyVolumes();
    rig.play(0, 2.0f, -3.0f);
    auto limiter = makeLimiter(true, false);
    ASSERT_TRUE(limiter->addToAudioUnit(&rig.mixer));
    const auto limited = rig.render(512);
    // The pair is linked and the right side's 3.0 sets the gain, so the left falls from 2.0 to
    // about 0.594. The sign of the right side is kept.
    EXPECT_NEAR(limited[0], 2.0f * kThreshold / 3.0f, 1e-4f);
    EXPECT_NEAR(limited[1], -kThreshold, 1e-4f);
    ASSERT_TRUE(limiter->removeFromAudioUnit(&rig.mixer));
    EXPECT_EQ(rig.render(512)[1], -3.0f);
    // A second removal finds nothing attached and reports false.
    EXPECT_FALSE(limiter->removeFromAudioUnit(&rig.mixer));
}

TEST(QBLimiterTest, SwitchedOffInTheMiddleOfAReductionItPassesEverySampleBitForBit)
{
    auto limiter = makeLimiter(true, true);
    limiter->setUseSplitOutput(true);
    // Noise far past full scale on all four channels, with a negative zero and subnormals among it.
    std::vector<std::vector<float>> input;
    for (std::uint32_t c = 0; c < 4; ++c) {
        input.push_back(qbtest::SignalProbe::noise(kFrames, c + 1, 4.0f));
        // Values that ordinary arithmetic may change: the sign of a zero can be lost, and the two
        // subnormals below can be flushed to zero.
        input.back()[7] = -0.0f;
        input.back()[8] = 1e-40f;
        input.back()[9] = -1e-42f;
    }
    platform::AudioBufferStorage storage(4, kFrames);
    platform::AudioBuffers io = storage.sized(kFrames);
    const auto process = [&] {
        for (std::uint32_t c = 0; c < 4; ++c) std::copy(input[c].begin(), input[c].end(), io.channel(c));
        const platform::rt::AudioThreadScope audioThread;
        limiter->processBuffer(io, kFrames);
    };
    // One block with limiting on, so a reduction is in force at the moment of switching off.
    process();
    // Held below full scale: the gain is down when it is switched off.
    ASSERT_LE(qbtest::SignalProbe::peak(std::vector<float>(io.channel(2), io.channel(2) + kFrames)), 1.0);
    limiter->setEnabled(false);
    // The first block would show a gain that is still recovering, and the others show that the
    // signal stays untouched.
    for (int block = 0; block < 3; ++block) {
        process();
        // Compares bytes, since a float comparison would take -0.0 and 0.0 as equal.
        for (std::uint32_t c = 0; c < 4; ++c)
            EXPECT_EQ(std::memcmp(io.channel(c), input[c].data(), kFrames * sizeof(float)), 0)
                << "block " << block << " channel " << c;
    }
}

TEST(QBLimiterTest, RefusesAFormatWithoutRate)
{
    EXPECT_FALSE(QBLimiter::limiterWithFormat(platform::StreamFormat{}, kFrames));
}

TEST(QBLimiterTest, SwapsItsLimitersUnderARunningRenderThreadWithoutAllocatingThere)
{
    auto limiter = makeLimiter(true, true);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> allocations{0};
    // Lets the main thread wait until at least 100 blocks have been rendered, so the checks can't
    // pass on a thread that hardly ran.
    std::atomic<int> cycles{0};
    std::atomic<bool> inRange{true};
    std::thread render([&] {
        const platform::rt::AudioThreadScope audioThread;
        platform::AudioBufferStorage storage(4, 256);
        platform::AudioBuffers io = storage.sized(256);
        // Created after the buffer storage, so the setup's own allocation isn't counted.
        const qbtest::AllocationCounter counter;
        while (!stop.load()) {
            for (std::uint32_t c = 0; c < 4; ++c) std::fill(io.channel(c), io.channel(c) + 256, 4.0f);
            limiter->processBuffer(io, 256);
            // The input of 4.0 must be held below full scale even right after a swap. The last
            // frame of the block is the one checked.
            for (std::uint32_t c = 0; c < 4; ++c)
                if (std::fabs(io.channel(c)[255]) > 1.0f) inRange = false;
            cycles.fetch_add(1);
        }
        allocations = counter.count();
    });
    for (int swap = 0; swap < 200; ++swap) {
        limiter->setRenderFormat(platform::StreamFormat::render(4));
        // Split output goes on at swaps 0 and 100 and off at 50 and 150, so the linking changes
        // during the run too.
        if (swap % 50 == 0) limiter->setUseSplitOutput(swap % 100 == 0);
    }
    while (cycles.load() < 100) std::this_thread::yield();
    stop = true;
    // The thread stores its allocation count after leaving its loop, so the count may be read only
    // once it has been joined.
    render.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_TRUE(inRange.load());
}

}  // namespace
