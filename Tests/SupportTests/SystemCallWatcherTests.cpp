#include "Support/SystemCallWatcher.h"

#include "Platform/RealTime/AudioThreadScope.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The render-thread tests rely on the watcher seeing a call, letting it through with its
// result, and leaving the doorbell's scope and unarmed stretches alone.
TEST(SystemCallWatcherTest, CountsArmedStretchesThatCallAndLetsTheCallsThrough)
{
    if (!qbtest::SystemCallWatcher::available()) GTEST_SKIP() << "no syscall user dispatch in this build";
    std::uint64_t withCalls = 0;
    std::uint64_t allowed = 0;
    int first = -2;
    long pid = 0;
    std::thread watched([&] {
        qbtest::SystemCallWatcher watcher;
        ASSERT_TRUE(watcher.attach());
        watcher.arm();
        const long a = 1 + 2;   // no call
        watcher.disarm();
        (void)a;
        watcher.arm();
        pid = syscall(SYS_getpid);
        watcher.disarm();
        (void)syscall(SYS_getpid);   // unarmed: not seen
        watcher.arm();
        {
            const platform::rt::AllowedSystemCallScope doorbell;
            (void)syscall(SYS_getpid);
        }
        watcher.disarm();
        withCalls = watcher.stretchesWithCalls();
        allowed = watcher.allowedCalls();
        first = watcher.firstCall();
        watcher.detach();
    });
    watched.join();
    EXPECT_EQ(pid, long(getpid()));   // the trapped call still answered
    EXPECT_EQ(withCalls, 1u);
    EXPECT_EQ(allowed, 1u);
    EXPECT_EQ(first, SYS_getpid);
}

}  // namespace
