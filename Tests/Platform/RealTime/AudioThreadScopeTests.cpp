/*
 * Marks a thread as an audio thread for the length of a scope and checks what depends on that
 * mark: allocations are counted while it is set, and the render assertion ends the process when it
 * is not.
 */
#include "Platform/RealTime/AudioThreadScope.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"

namespace {

TEST(AudioThreadScopeTest, FlagsTheThreadForTheScopeAndRestoresTheFlag)
{
    EXPECT_FALSE(platform::rt::isAudioThread());
    {
        const platform::rt::AudioThreadScope outer;
        EXPECT_TRUE(platform::rt::isAudioThread());
        {
            const platform::rt::AudioThreadScope inner;
            EXPECT_TRUE(platform::rt::isAudioThread());
        }
        // The inner scope must put back the flag it found; clearing it would leave the rest of the
        // outer scope unmarked.
        EXPECT_TRUE(platform::rt::isAudioThread());
    }
    EXPECT_FALSE(platform::rt::isAudioThread());
}

// Kept out of line and published so the compiler cannot drop the allocation.
int* volatile g_published = nullptr;
[[gnu::noinline]] void allocateAndFree()
{
    g_published = new int(1);
    delete g_published;
}

TEST(AudioThreadScopeTest, AllocationsAreCountedOnlyWhileTheThreadIsFlagged)
{
    const qbtest::AllocationCounter allocations;
    allocateAndFree();
    EXPECT_EQ(allocations.count(), 0u);
    {
        const platform::rt::AudioThreadScope audioThread;
        allocateAndFree();
    }
    // Only the second call ran under the flag. Its new counts as one and its delete adds nothing.
    EXPECT_EQ(allocations.count(), 1u);
}

TEST(AudioThreadScopeDeathTest, ARenderEntryOnAnUnflaggedThreadStopsTheTestBinary)
{
    ASSERT_TRUE(platform::rt::audioThreadChecksEnabled());   // the test binaries switch the check on
    {
        const platform::rt::AudioThreadScope audioThread;
        QB_ASSERT_AUDIO_THREAD();   // flagged: passes
    }
    // EXPECT_DEATH runs the statement in a child process, so the abort does not end the other
    // tests.
    EXPECT_DEATH(QB_ASSERT_AUDIO_THREAD(), "assertion failed");
}

}  // namespace
