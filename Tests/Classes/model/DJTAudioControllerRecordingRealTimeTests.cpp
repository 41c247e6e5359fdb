/*
 * Records the mix while an output device's own thread drives the graph, and checks that stalls of
 * that thread and of the file writer lose no frame and that recording allocates nothing there. The
 * tap copies what the recorded unit has rendered, and its copy is the reference for the decoded
 * file. Each test loads and starts the decks, stops the graph to change the device, starts the
 * recording and only then starts the graph again.
 */
#include "Classes/audio/DJRecorder.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/RenderFlags.h"

#include "Classes/model/RecordingEngineFixture.h"
#include "Support/AllocationCounter.h"
#include "Support/WatchedOutputDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using qbtest::MainLoopWaiter;

constexpr double kRate = 44100.0;

// Keeps channels 0 and 1 of every cycle the unit renders, after the recorder has seen them,
// and holds the render thread up once for 50 ms at the frame `stallAt`: a cycle that misses
// its deadline as a page fault or a preempted core would make it.
class RenderTap {
public:
    // Both buffers get their full size here, so the render thread only copies into them and never
    // has to allocate.
    RenderTap(std::size_t capacityFrames, std::uint64_t stallAt)
        : m_left(capacityFrames), m_right(capacityFrames), m_stallAt(stallAt)
    {
    }

    // The callback carries a bare pointer to this tap, so the tap must outlive its registration.
    platform::RenderCallback callback() noexcept { return {&RenderTap::notify, this}; }
    // The acquire pairs with the release in notify: a reader that sees a count also sees the
    // samples below it.
    std::uint64_t frames() const noexcept { return m_frames.load(std::memory_order_acquire); }
    bool stalled() const noexcept { return m_stalled.load(std::memory_order_acquire); }
    std::vector<float> left() const { return {m_left.begin(), m_left.begin() + std::ptrdiff_t(frames())}; }
    std::vector<float> right() const { return {m_right.begin(), m_right.begin() + std::ptrdiff_t(frames())}; }

private:
    static platform::Status notify(void* context, std::uint32_t& flags, const platform::RenderTime&, std::uint32_t bus,
                                   std::uint32_t frames, platform::AudioBuffers& io) noexcept
    {
        auto& tap = *static_cast<RenderTap*>(context);
        // Lets through only post-render calls for bus 0 with at least two channels; before
        // rendering, the buffers do not hold the cycle's samples yet.
        if (!(flags & platform::RenderFlags::postRender) || bus != 0 || io.count() < 2) return {};
        const std::uint64_t at = tap.m_frames.load(std::memory_order_relaxed);
        // Clamps to the room left: with 10 frames free, a cycle of 128 keeps 10, and a full buffer
        // keeps 0.
        const std::uint64_t kept = std::min<std::uint64_t>(frames, tap.m_left.size() - at);
        std::copy_n(io.channel(0), kept, tap.m_left.begin() + std::ptrdiff_t(at));
        std::copy_n(io.channel(1), kept, tap.m_right.begin() + std::ptrdiff_t(at));
        // Published after both copies, so the count never covers samples that are not written yet.
        tap.m_frames.store(at + kept, std::memory_order_release);
        // The exchange makes the stall happen once. With cycles of 128 frames and a stall due at
        // 22050, it falls in the cycle that begins at frame 22144.
        if (at >= tap.m_stallAt && !tap.m_stalled.exchange(true, std::memory_order_acq_rel))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return {};
    }

    std::vector<float> m_left;
    std::vector<float> m_right;
    const std::uint64_t m_stallAt;
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<bool> m_stalled{false};
};

class RealTimeRecordingTest : public qbtest::RecordingEngineFixture {
protected:
    RealTimeRecordingTest() { platform::FileManager::createFolder(documents); }

    /// Plays both decks on `device` (the graph stopped meanwhile).
    void playOn(std::unique_ptr<platform::AudioOutputDevice> device)
    {
        // Starting a deck also starts the graph, so the decks come first and the graph is stopped
        // before the device is replaced.
        for (std::int32_t number = 1; number <= 2; ++number) model->turntableNumber(number)->setIsPlaying(true);
        controller->stopGraph();
        ASSERT_TRUE(controller->outputAudioUnit()->setDevice(std::move(device)).ok());
    }

    const std::string documents = platform::ApplicationContainer::documentsFolder();
};

TEST_F(RealTimeRecordingTest, AStalledCycleAndAStalledWriterLoseNoFrameOnTheRealTimeNullDevice)
{
    ASSERT_TRUE(loadBothDecks());
    playOn(std::make_unique<platform::NullAudioDevice>(platform::NullDevicePacing::realTime, kRate, 4, 128));
    auto recorder = platform::make<DJRecorder>(controller->recordingAU(), 5);
    std::atomic<bool> writerStalled{false};
    platform::AsyncAudioFileWriter::Options options;
    options.beforeWrite = [&writerStalled] {
        // The exchange lets only the first write sleep; later writes go straight on.
        if (!writerStalled.exchange(true)) std::this_thread::sleep_for(std::chrono::seconds(2));
    };
    recorder->setWriterOptions(std::move(options));
    ASSERT_TRUE(recorder->startRecordingToFile(documents + "/stalled.wav"));
    // Room for 30 seconds against the three waited for, so that the clamp does not cut the
    // reference short; the stall is due after half a second.
    RenderTap tap(std::size_t(30 * kRate), std::uint64_t(kRate / 2));
    // Added while the graph is stopped and after the recorder has started, so both begin with the
    // same first frame.
    ASSERT_TRUE(controller->recordingAU()->addRenderNotification(tap.callback()).ok());
    ASSERT_TRUE(controller->startGraph());
    // Three seconds: the writer sleeps through two of them, the render thread through 50 ms.
    EXPECT_TRUE(MainLoopWaiter::runUntil([&] { return tap.frames() >= std::uint64_t(3 * kRate); },
                                         std::chrono::seconds(120)));
    // With the graph stopped the tap's count no longer moves, so it can be compared with the
    // length of the file.
    controller->stopGraph();
    ASSERT_TRUE(controller->recordingAU()->removeRenderNotification(tap.callback()).ok());
    EXPECT_TRUE(tap.stalled());
    EXPECT_TRUE(writerStalled.load());
    ASSERT_TRUE(recorder->stopRecording());
    EXPECT_EQ(recorder->lostFrames(), 0u);

    const auto recorded = decode(documents + "/stalled.wav");
    ASSERT_EQ(recorded.size(), 2u);
    ASSERT_EQ(recorded[0].size(), tap.frames());   // exactly the frames rendered
    // The tolerance is one step of a 16-bit sample.
    EXPECT_LE(qbtest::SignalProbe::largestDifference(recorded[0], tap.left()), 1.0 / 32768.0);
    EXPECT_LE(qbtest::SignalProbe::largestDifference(recorded[1], tap.right()), 1.0 / 32768.0);
    // Two silent signals would also match, so the take has to contain sound.
    EXPECT_GT(qbtest::SignalProbe::peak(recorded[0]), 0.1);
}

TEST_F(RealTimeRecordingTest, RecordingMakesNoSystemCallAndNoAllocationOnTheRenderThread)
{
    ASSERT_TRUE(loadBothDecks());
    auto device = std::make_unique<qbtest::WatchedOutputDevice>(kRate, 4, 128);
    // The reference is taken before ownership moves to the output unit, and is valid as long as
    // the unit keeps the device.
    qbtest::WatchedOutputDevice& watched = *device;
    playOn(std::move(device));
    model->recorder()->setIsRecording(true);
    ASSERT_TRUE(controller->isRecording());
    ASSERT_TRUE(controller->startGraph());
    const auto runCycles = [&](std::uint64_t cycles) {
        const std::uint64_t until = watched.renderCalls() + cycles;
        return MainLoopWaiter::runUntil([&] { return watched.renderCalls() >= until; }, std::chrono::seconds(60));
    };
    ASSERT_TRUE(runCycles(300));   // warm-up
    watched.startWatching();
    // One cycle ends between the start of the watch and the creation of the counter, so that work
    // to begin watching is not counted.
    ASSERT_TRUE(runCycles(1));
    const qbtest::AllocationCounter allocations;
    ASSERT_TRUE(runCycles(400));
    const bool wasWatching = watched.watching();
    watched.stopWatching();
    // Read before the graph and the recording stop, as stopping them may allocate.
    const std::uint64_t allocated = allocations.count();
    controller->stopGraph();
    model->recorder()->setIsRecording(false);

    EXPECT_EQ(allocated, 0u);
    if (!qbtest::SystemCallWatcher::available()) return;   // the allocations are all this build can watch
    ASSERT_TRUE(wasWatching);
    EXPECT_GE(watched.watchedCalls(), 400u);
    EXPECT_EQ(watched.watcher().stretchesWithCalls(), 0u) << "first system call: " << watched.watcher().firstCall();
}

}  // namespace
