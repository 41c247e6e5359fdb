/*
 * Checks a float buffer that separates its capacity, fixed by allocate(), from its current size,
 * moved by grow(). Resizing has to work on the audio thread, so it may not allocate and must stop
 * at the capacity.
 */
#include "Classes/effects/engine/SBSampleBuffer.h"

#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(SBSampleBufferTest, AllocateGivesZeroedStorageOfThatSize) {
    for (const auto alignment : {SBSampleBuffer::Alignment::plain, SBSampleBuffer::Alignment::sixteenBytes}) {
        SBSampleBuffer buffer(alignment);
        ASSERT_TRUE(buffer.allocate(1600));
        EXPECT_EQ(buffer.capacity(), 1600u);
        EXPECT_EQ(buffer.size(), 1600u);
        for (std::uint32_t i = 0; i < 1600; ++i) ASSERT_EQ(buffer.data()[i], 0.0f);
        if (alignment == SBSampleBuffer::Alignment::sixteenBytes) {
            // Checked for this alignment alone; plain storage gives no such promise here.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % 16, 0u);
        }
    }
}

TEST(SBSampleBufferTest, GrowWithinTheCapacityKeepsTheContentsAndNeverAllocates) {
    // Sized for a beat at the slowest tempo the host allows: 45 BPM at 44.1 kHz.
    SBSampleBuffer buffer;
    ASSERT_TRUE(buffer.allocate(58800));
    buffer.grow(22050);
    buffer.data()[100] = 0.5f;
    // The returned sizes are kept here and compared after the block has closed, outside the
    // audio-thread scope.
    std::uint32_t sizes[3] = {};
    {
        const platform::rt::AudioThreadScope audioThread;
        const qbtest::AllocationCounter allocations;
        sizes[0] = buffer.grow(58800);
        sizes[1] = buffer.grow(11025);
        sizes[2] = buffer.grow(70000);  // past the capacity: stays at the capacity
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_EQ(sizes[0], 58800u);
    EXPECT_EQ(sizes[1], 11025u);
    EXPECT_EQ(sizes[2], 58800u);
    EXPECT_EQ(buffer.size(), 58800u);
    // The sample survives both the growth and the shrink to 11025, because grow() leaves the
    // storage in place.
    EXPECT_EQ(buffer.data()[100], 0.5f);
}
