/*
 * Compares float arithmetic inside and outside a DenormalFlushScope, then checks that the null
 * audio device has flushing on while it pulls a render and leaves the caller's mode as it was.
 */
#include "Platform/RealTime/DenormalFlush.h"

#include "Platform/Audio/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

namespace {

using platform::rt::DenormalFlushScope;

// Keeps the compiler from folding the arithmetic at build time.
float halve(float value)
{
    volatile float kept = value;
    return kept * 0.5f;
}

TEST(DenormalFlushScopeTest, FlushesDenormalsInsideTheScopeOnly)
{
    const float smallest = std::numeric_limits<float>::min();   // least normal float
    ASSERT_FALSE(DenormalFlushScope::isFlushing());
    // The least normal float is 2^-126, so its half, 2^-127, can be held only as a denormal: above
    // zero normally, zero once flushing is on.
    EXPECT_GT(halve(smallest), 0.0f);   // a denormal without the scope
    {
        const DenormalFlushScope scope;
        EXPECT_TRUE(DenormalFlushScope::isFlushing());
        EXPECT_EQ(halve(smallest), 0.0f);
        volatile float denormal = std::numeric_limits<float>::denorm_min();
        EXPECT_EQ(denormal * 1.0f, 0.0f);   // a denormal input reads as zero
    }
    EXPECT_FALSE(DenormalFlushScope::isFlushing());
    EXPECT_GT(halve(smallest), 0.0f);
}

void recordFlushing(void* context, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept
{
    // The cast makes the product of frames and channels a std::size_t before it can overflow 32
    // bits.
    std::fill(interleaved, interleaved + std::size_t(frames) * channels, 0.0f);
    // Stores 1 for flushing and 2 for not, so a value still at 0 tells that the render was not
    // called.
    static_cast<std::atomic<int>*>(context)->store(DenormalFlushScope::isFlushing() ? 1 : 2, std::memory_order_release);
}

TEST(DenormalFlushScopeTest, TheNullDevicesRenderPullsFlushDenormals)
{
    std::atomic<int> seen{0};
    platform::NullAudioDevice device(platform::NullDevicePacing::offline);
    ASSERT_TRUE(device.start(&recordFlushing, &seen).ok());
    ASSERT_TRUE(device.renderOffline(512).ok());
    device.stop();
    EXPECT_EQ(seen.load(), 1);
    EXPECT_FALSE(DenormalFlushScope::isFlushing());   // the caller's own mode is back
}

}  // namespace
