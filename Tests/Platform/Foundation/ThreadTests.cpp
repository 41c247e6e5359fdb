/*
 * Covers the two names a thread carries, a full one that the process keeps and a short one that
 * the kernel holds, and the request for real-time scheduling. Most cases start a thread, let it
 * write what it sees into locals of the test captured by reference, and join it before the checks
 * read them. That join is what makes the unsynchronised locals free of data races.
 */
#include "Platform/Foundation/Thread.h"

#include "Platform/Foundation/Log.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>

using namespace platform;

namespace {

std::string kernelName()
{
    // Linux limits a thread name to 16 bytes with its terminating null, so this buffer holds the
    // longest possible one.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(ThreadTest, NamesFollowTheClassName)
{
    EXPECT_EQ(Thread::nameForClass("QBAudioFilePlayer"), "com.corvandine.QBAudioFilePlayer");
}

struct KernelNameCase {
    const char* fullName;
    const char* kernelName;
};

class ThreadKernelNameTest : public ::testing::TestWithParam<KernelNameCase> {};

TEST_P(ThreadKernelNameTest, KeepsTheDistinctivePartWithinFifteenCharacters)
{
    EXPECT_EQ(Thread::kernelNameFor(GetParam().fullName), GetParam().kernelName);
}

// A dotted prefix is removed first and the rest is then cut to 15 characters: "QBAudioFilePlayer"
// has 17 and loses "er". When nothing would remain after the prefix, the prefix itself is kept,
// and a name without it is only cut.
INSTANTIATE_TEST_SUITE_P(Table, ThreadKernelNameTest,
                         ::testing::Values(KernelNameCase{"com.corvandine.QBAudioFilePlayer", "QBAudioFilePlay"},
                                           KernelNameCase{"com.corvandine.Feeder", "Feeder"},
                                           KernelNameCase{"com.corvandine.", "com.corvandine."},
                                           KernelNameCase{"worker", "worker"},
                                           KernelNameCase{"an-outside-name-too-long", "an-outside-name"}));

TEST(ThreadTest, ThreadCarriesItsFullAndKernelNames)
{
    std::string fullSeen;
    std::string kernelSeen;
    {
        Thread thread("QBTimeStretchWorker", [&] {
            fullSeen = currentThreadName();
            kernelSeen = kernelName();
        });
        EXPECT_EQ(thread.name(), "com.corvandine.QBTimeStretchWorker");
        // Asked from the test's thread, not from the one that the object runs.
        EXPECT_FALSE(thread.isCurrent());
    }  // joined here
    EXPECT_EQ(fullSeen, "com.corvandine.QBTimeStretchWorker");
    EXPECT_EQ(kernelSeen, "QBTimeStretchWo");
}

TEST(ThreadTest, UnnamedThreadReportsTheKernelName)
{
    std::string seen;
    std::thread plain([&] {
        // Names the thread through pthread alone, so there is no full name to find and
        // currentName() has to fall back to the kernel's.
        pthread_setname_np(pthread_self(), "plain-thread");
        seen = Thread::currentName();
    });
    plain.join();
    EXPECT_EQ(seen, "plain-thread");
}

TEST(ThreadTest, KernelOnlyNamingNeitherAllocatesNorRegisters)
{
    // Prepared before the thread starts, because building a string may allocate and the code under
    // the counter may not.
    const std::string prepared = Thread::kernelNameFor("com.corvandine.PortAudioDevice");
    std::string seenKernel;
    std::string seenFull;
    // Starts at 1 so that the 0 expected below can only come from the counter.
    std::uint64_t allocations = 1;
    std::thread callback([&] {
        {
            const platform::rt::AudioThreadScope audioThread;
            const qbtest::AllocationCounter counter;
            Thread::setCurrentKernelName(prepared);
            allocations = counter.count();
        }
        seenKernel = kernelName();
        seenFull = Thread::currentName();
    });
    callback.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(seenKernel, "PortAudioDevice");
    EXPECT_EQ(seenFull, "PortAudioDevice");  // no registry entry: the kernel's name answers
}

TEST(ThreadTest, NameLeavesTheRegistryWithItsThread)
{
    std::thread first([] { Thread::setCurrentName("com.corvandine.First"); });
    first.join();
    // A later thread may get the same kernel id; it must not inherit the old name.
    std::string seen;
    std::thread second([&] {
        pthread_setname_np(pthread_self(), "second");
        seen = Thread::currentName();
    });
    second.join();
    EXPECT_EQ(seen, "second");
}

TEST(ThreadTest, RealtimeRequestIsGrantedOrRefusedWithOneLogLine)
{
    RealtimePriority result = RealtimePriority::refused;
    int policy = -1;
    std::vector<std::string> lines;
    std::thread audio([&] {
        // Must be created on the probing thread, since it captures the lines of the calling thread
        // only. The lines are copied out before the capture ends with the lambda.
        const LogCapture capture(LogCapture::Threads::callingOnly);   // the probe's own lines
        Thread::setCurrentName("com.corvandine.RealtimeProbe");
        result = Thread::requestRealtimePriority(1.0);
        sched_param parameters{};
        pthread_getschedparam(pthread_self(), &policy, &parameters);
        lines = capture.lines();
    });
    audio.join();

    // Whether the request is granted depends on the privileges of the machine, so both outcomes
    // pass, each with its own conditions. A grant must show SCHED_FIFO and log nothing; a refusal
    // must leave another policy and log one line.
    if (result == RealtimePriority::granted) {
        EXPECT_EQ(policy, SCHED_FIFO);
        EXPECT_TRUE(lines.empty());
    } else {
        EXPECT_NE(policy, SCHED_FIFO);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("real-time priority refused for com.corvandine.RealtimeProbe"), std::string::npos) << lines[0];
    }
}

}  // namespace
