/*
 * Checks that blocks of several sizes, some smaller than the alignment, start on the requested
 * boundary and can be written over their full length.
 */
#include "Classes/effects/engine/SBAlignedAllocate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(SBAlignedAllocateTest, BlocksLieOnTheAlignmentAndHoldTheirSize) {
    for (const std::size_t alignment : {8u, 16u, 32u, 64u}) {
        for (const std::size_t size : {1u, 7u, 100u, 4096u}) {
            void* block = SBAlignedAllocate(size, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << alignment;
            std::memset(block, 0xab, size);  // the whole block is ours (the sanitizer build checks)
            SBAlignedFree(block);
        }
    }
    // Null is a valid argument, as it is for free.
    SBAlignedFree(nullptr);
}
