/*
 * Checks that several output devices act as one wide device, with the first as leader. The
 * leader's pulls run the graph callback and supply the follower's channels through a ring, from
 * which the follower plays at its own rate. Both devices are pulled by hand, so the tests decide
 * the order and amount of every read and can starve the follower at will.
 */
#include "Platform/Audio/MultiRouteAudioDevice.h"

#include <gtest/gtest.h>

#include "Support/FakeAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace {

using qbtest::ManualOutputDevice;

// Channel c of the graph plays the constant (c + 1) / 10.
void constantChannels(void*, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept
{
    for (std::uint32_t i = 0; i < frames; ++i)
        for (std::uint32_t c = 0; c < channels; ++c) interleaved[i * channels + c] = float(c + 1) / 10.0f;
}

// The device owns both outputs; leader and follower are plain pointers into it and are valid only
// as long as it lives.
struct Span {
    ManualOutputDevice* leader = nullptr;
    ManualOutputDevice* follower = nullptr;
    std::unique_ptr<platform::MultiRouteAudioDevice> device;
};

Span makeSpan(double followerRate)
{
    Span span;
    auto leader = std::make_unique<ManualOutputDevice>("usb", 44100.0, 2, 256);
    auto follower = std::make_unique<ManualOutputDevice>("phones", followerRate, 2, 256);
    // Taken before the moves below, after which the local owners are empty.
    span.leader = leader.get();
    span.follower = follower.get();
    std::vector<std::unique_ptr<platform::AudioOutputDevice>> devices;
    // Order matters: the first device in the list becomes the leader and gets the graph's first
    // channels.
    devices.push_back(std::move(leader));
    devices.push_back(std::move(follower));
    auto made = platform::MultiRouteAudioDevice::make(std::move(devices));
    EXPECT_TRUE(made.ok());
    if (made) span.device = std::move(made.value());
    return span;
}

TEST(MultiRouteAudioDeviceTest, TheLeaderPlaysTheFirstChannelsAndTheFollowerTheNextOnesFromItsRing)
{
    Span span = makeSpan(48000.0);
    ASSERT_TRUE(span.device);
    // Two stereo devices give 2 + 2 channels, at the leader's rate and not the follower's.
    EXPECT_EQ(span.device->channelCount(), 4u);
    EXPECT_EQ(span.device->sampleRate(), 44100.0);
    ASSERT_TRUE(span.device->start(&constantChannels, nullptr).ok());
    std::vector<float> leaderOut;
    std::vector<float> followerOut;
    for (int cycle = 0; cycle < 40; ++cycle) {
        ASSERT_TRUE(span.leader->pull(leaderOut, 256));
        // 256 × 48000 / 44100 is 278.6, rounded up to 279. Forty cycles thus ask for 11160 frames
        // where the leader's input corresponds to about 11146. The leader is pulled first, so that
        // the ring has been written before the follower reads.
        ASSERT_TRUE(span.follower->pull(followerOut, 279));   // 256 frames at 48 kHz
    }
    EXPECT_FLOAT_EQ(leaderOut[0], 0.1f);
    EXPECT_FLOAT_EQ(leaderOut[1], 0.2f);
    // The follower's first channel is graph channel 2, hence 0.3. Its samples pass through rate
    // conversion, so they get a tolerance where the leader's are compared as floats. The last
    // interleaved sample belongs to channel 3, hence 0.4.
    EXPECT_NEAR(followerOut[0], 0.3f, 1e-3);
    EXPECT_NEAR(followerOut[279 * 2 - 1], 0.4f, 1e-3);
    span.device->stop();
    EXPECT_FALSE(span.leader->isRunning());
    EXPECT_FALSE(span.follower->isRunning());
}

TEST(MultiRouteAudioDeviceTest, AFollowerThatRunsDryPlaysCountedSilenceAndTheLeaderGoesOn)
{
    Span span = makeSpan(44100.0);
    ASSERT_TRUE(span.device->start(&constantChannels, nullptr).ok());
    std::vector<float> leaderOut;
    std::vector<float> followerOut;
    // The leader's 20 pulls supply at most 5120 frames, while the follower then asks for 10240.
    // Its last pull therefore finds nothing left and must be silence throughout.
    for (int cycle = 0; cycle < 20; ++cycle) span.leader->pull(leaderOut, 256);
    for (int cycle = 0; cycle < 40; ++cycle) span.follower->pull(followerOut, 256);   // far more than was written
    EXPECT_GE(span.device->underruns(), 1u);
    EXPECT_TRUE(std::all_of(followerOut.begin(), followerOut.end(), [](float s) { return s == 0.0f; }));
    span.leader->pull(leaderOut, 256);
    EXPECT_FLOAT_EQ(leaderOut[0], 0.1f);
}

TEST(MultiRouteAudioDeviceTest, OneDeviceIsNoMultiRouteAndAFailingDeviceFailsTheSpan)
{
    std::vector<std::unique_ptr<platform::AudioOutputDevice>> one;
    one.push_back(std::make_unique<ManualOutputDevice>("usb", 44100.0, 2, 256));
    EXPECT_FALSE(platform::MultiRouteAudioDevice::make(std::move(one)).ok());

    Span span = makeSpan(44100.0);
    ASSERT_TRUE(span.device->start(&constantChannels, nullptr).ok());
    EXPECT_FALSE(span.device->hasFailed());
    // No pull happens between the failure and the check, so hasFailed() has to reflect the
    // follower's state by itself.
    span.follower->fail();
    EXPECT_TRUE(span.device->hasFailed());
}

}  // namespace
