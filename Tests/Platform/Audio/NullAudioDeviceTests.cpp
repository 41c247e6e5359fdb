/*
 * Checks the thread on which the null audio device renders and its account of buffers finished too
 * late. Callbacks record what they see into a context owned by the test, which reads it after
 * waiting for a pull or after an offline render. Contexts are declared before the device and so
 * outlive it. Real-time pacing pulls on the device's own thread, while offline pacing pulls within
 * the caller's request.
 */
#include "Platform/Audio/NullAudioDevice.h"

#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

/// What the render thread reports of itself on its first pull.
struct ThreadNames {
    // Set last with release order and read with acquire, so whoever sees true also sees the plain
    // fields below fully written.
    std::atomic<bool> seen{false};
    std::string fullName;
    std::string kernelName;
    int policy = -1;
};

void recordThreadName(void* context, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept
{
    auto& names = *static_cast<ThreadNames*>(context);
    // Filled before the early return, so later pulls deliver a whole buffer of silence too.
    std::fill(interleaved, interleaved + std::size_t(frames) * channels, 0.0f);
    if (names.seen.load(std::memory_order_acquire)) return;
    names.fullName = platform::Thread::currentName();
    // Linux thread names hold at most 15 characters and a terminator. "NullAudioDevice" is exactly
    // 15, so it fits; the dotted full name does not and is read through Thread::currentName().
    char kernel[16] = {};
    pthread_getname_np(pthread_self(), kernel, sizeof kernel);
    names.kernelName = kernel;
    sched_param parameters{};
    pthread_getschedparam(pthread_self(), &names.policy, &parameters);
    names.seen.store(true, std::memory_order_release);
}

bool waitFor(const std::atomic<bool>& flag)
{
    // The deadline turns a render thread that never pulls into a failed test instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(NullAudioDeviceTest, ItsRenderThreadCarriesTheDeviceClassName)
{
    ThreadNames names;
    platform::NullAudioDevice device;
    ASSERT_TRUE(device.start(&recordThreadName, &names).ok());
    // Waits for the first pull before stopping, because the names are written on the render
    // thread.
    ASSERT_TRUE(waitFor(names.seen));
    device.stop();
    EXPECT_EQ(names.fullName, "com.corvandine.NullAudioDevice");
    EXPECT_EQ(names.kernelName, "NullAudioDevice");
    // Real-time where this machine grants it to any thread, like the feeders and workers.
    bool granted = false;
    // Asks on a thread of its own, leaving the test's thread out of it. The join makes granted
    // readable. The check then holds both ways: the render thread runs under SCHED_FIFO exactly
    // where a thread can get real-time priority.
    std::thread probe([&] { granted = platform::Thread::requestRealtimePriority(1.0) == platform::RealtimePriority::granted; });
    probe.join();
    EXPECT_EQ(names.policy == SCHED_FIFO, granted);
}

TEST(NullAudioDeviceTest, OfflineRenderingLeavesTheCallersNameAlone)
{
    const std::string before = platform::Thread::currentName();
    ThreadNames names;
    platform::NullAudioDevice device(platform::NullDevicePacing::offline);
    ASSERT_TRUE(device.start(&recordThreadName, &names).ok());
    // No wait is needed here: the names are read right after the call, so the pull must have run
    // inside it.
    ASSERT_TRUE(device.renderOffline(512).ok());
    device.stop();
    EXPECT_EQ(names.fullName, before);
}

}  // namespace

namespace {

// Takes longer than a 128-frame buffer lasts on its first three pulls.
struct SlowRender {
    std::atomic<int> pulls{0};
    static void render(void* context, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept
    {
        auto& self = *static_cast<SlowRender*>(context);
        std::fill(interleaved, interleaved + std::size_t(frames) * channels, 0.0f);
        // fetch_add returns the count before the increment, so pulls 0, 1 and 2 sleep. 128 frames
        // at 44100 Hz last about 2.9 ms, so a sleep of 10 ms overruns the turn by far.
        if (self.pulls.fetch_add(1) < 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

TEST(NullAudioDeviceTest, CountsTheBuffersRenderedTooLateForTheirTurn)
{
    SlowRender slow;
    platform::NullAudioDevice device(platform::NullDevicePacing::realTime, 44100.0, 2, 128);
    ASSERT_TRUE(device.start(&SlowRender::render, &slow).ok());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ten pulls reach well past the three slow ones; the deadline ends the wait if the device
    // stalls.
    while (slow.pulls.load() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    device.stop();
    // At least three, not exactly three: a busy machine may delay further buffers.
    EXPECT_GE(device.lateBuffers(), 3u);
    EXPECT_EQ(device.firstLateBuffer(), 0);   // the first pull already outlasted its buffer
    EXPECT_EQ(device.framesPerBuffer(), 128u);
    // Each late buffer tells what made it late: here its render.
    const std::vector<platform::NullAudioDevice::LateBuffer> late = device.lateBufferRecords();
    // The counter goes on beyond kRecordedLateBuffers but the list of records does not, hence the
    // smaller of the two.
    ASSERT_EQ(late.size(), std::min<std::size_t>(device.lateBuffers(), platform::NullAudioDevice::kRecordedLateBuffers));
    // The slow pulls are the first three buffers, so they lead the records as numbers 0 to 2.
    // sleep_for() lasts at least the time asked, which makes 10 ms a firm lower bound.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(late[i].number, std::int64_t(i));
        EXPECT_GE(late[i].render, std::chrono::milliseconds(10));
        EXPECT_GE(late[i].wakeDelay.count(), 0);
    }
    EXPECT_GE(device.longestRender(), std::chrono::milliseconds(10));
}

}  // namespace
