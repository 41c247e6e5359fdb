/*
 * Checks that a held lock refuses a second try_lock, and that two threads adding 20000 each to a
 * plain integer under the lock lose no increment, giving 40000.
 */
#include "Platform/RealTime/YieldingLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

TEST(YieldingLockTest, ExcludesLikeAMutexAndTriesWithoutWaiting)
{
    platform::rt::YieldingLock lock;
    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();

    std::int64_t counter = 0;   // guarded by `lock` alone
    auto add = [&] {
        for (int i = 0; i < 20000; ++i) {
            const std::lock_guard guard(lock);
            ++counter;
        }
    };
    std::thread other(add);
    add();
    other.join();
    EXPECT_EQ(counter, 40000);
}

}  // namespace
