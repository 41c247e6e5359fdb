/*
 * Plays known signals into FileAudioDevice and reads the written file back, in three pacings: as
 * fast as possible, held to the clock, and stepped by the caller. The unpaced and real-time
 * devices render on a thread of their own, so a test waits for a frame limit or a frame count and
 * stops the device before it looks at what the callback left behind. A stepped device renders
 * inside renderBlocks on the caller's thread and can drive a run loop's clock as it goes.
 * CountingRender writes frame numbers as samples, and expectEveryRenderedFrameIn finds them again
 * in the file.
 */
#include "Platform/Audio/FileAudioDevice.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/MatrixMixer.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Timer.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/MainLoopWaiter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::AudioScope;

// Plays a decoder into a bus; silence once it has nothing more.
platform::Status playDecoder(void* context, std::uint32_t&, const platform::RenderTime&, std::uint32_t,
                             std::uint32_t frames, platform::AudioBuffers& io) noexcept
{
    auto& decoder = *static_cast<platform::AudioFileDecoder*>(context);
    // Goes in as the number of frames wanted and comes back as the number read. If 68 of 512 come
    // back, frames 68 to 511 are silenced; a failed read counts as 0, so the whole buffer is
    // silent and the graph still gets a success.
    std::uint32_t delivered = frames;
    if (!decoder.read(io, delivered).ok()) delivered = 0;
    io.setFrameCount(frames);
    io.zeroFrom(delivered);
    return {};
}

TEST(FileAudioDeviceTest, WavPlayedThroughTheGraphComesOutSampleExact)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(44100, 1000);
    auto opened = platform::AudioFileDecoder::open(files.writeWav("in.wav", source));
    ASSERT_TRUE(opened);
    platform::AudioFileDecoder& decoder = *opened.value();

    platform::AudioGraph graph;
    platform::AudioNodeId output = 0, matrix = 0;
    ASSERT_TRUE(graph.addNode({platform::ComponentType::output, platform::ComponentSubType::deviceOutput,
                               platform::ComponentMaker::builtIn}, output).ok());
    ASSERT_TRUE(graph.addNode({platform::ComponentType::mixer, platform::ComponentSubType::matrixMixer,
                               platform::ComponentMaker::builtIn}, matrix).ok());
    ASSERT_TRUE(graph.open().ok());
    platform::AudioProcessor* processor = nullptr;
    ASSERT_TRUE(graph.processorOf(matrix, processor).ok());
    // The cast relies on the node having been added above as a matrixMixer. The pointer is reused
    // for the output node afterwards, which leaves this reference bound to the mixer.
    auto& mixer = static_cast<platform::MatrixMixer&>(*processor);
    ASSERT_TRUE(mixer.setStreamFormat(AudioScope::output, 0, platform::StreamFormat::render(4)).ok());
    ASSERT_TRUE(graph.processorOf(output, processor).ok());
    auto& outputUnit = static_cast<platform::OutputProcessor&>(*processor);
    const std::string outPath = files.folder().pathOf("out.wav");
    auto device = std::make_unique<platform::FileAudioDevice>(outPath, platform::FileDevicePacing::unpaced, 44100);
    // Taken before the device moves into the output unit: the object stays where it is and only
    // its owner changes, so the reference holds as long as the unit keeps the device.
    platform::FileAudioDevice& fileDevice = *device;
    ASSERT_TRUE(outputUnit.setDevice(std::move(device)).ok());
    ASSERT_TRUE(graph.connect(matrix, 0, output, 0).ok());
    ASSERT_TRUE(graph.setInputCallback(matrix, 0, {&playDecoder, &decoder}).ok());
    ASSERT_TRUE(graph.initialize().ok());
    // Left to main left (0) and cue left (2), right to main right (1).
    std::vector<float> levels;
    // Read first, so that the entries not set below keep their values. Five entries make a row,
    // one more than the mixer's four outputs, and an entry is found at input * 5 + output: left to
    // channels 0 and 2 are entries 0 and 2, right to channel 1 is entry 6.
    ASSERT_TRUE(mixer.levels(levels).ok());
    levels[0 * 5 + 0] = 1;
    levels[0 * 5 + 2] = 1;
    levels[1 * 5 + 1] = 1;
    ASSERT_TRUE(mixer.setLevels(levels).ok());
    ASSERT_TRUE(graph.start().ok());
    ASSERT_TRUE(fileDevice.waitUntilLimitReached(60.0));
    // The file is looked for only after the stop: as the hidden-file test below shows, a started
    // device has added nothing but a dot name to the folder.
    ASSERT_TRUE(graph.stop().ok());
    ASSERT_TRUE(std::filesystem::exists(outPath));

    auto written = platform::AudioFileDecoder::open(outPath);
    ASSERT_TRUE(written) << written.error().description();
    EXPECT_EQ(written.value()->fileFormat().channelCount, 4u);
    EXPECT_EQ(written.value()->lengthFrames(), 44100);
    platform::AudioBufferStorage storage(4, 44100);
    platform::AudioBuffers buffers = storage.sized(44100);
    std::uint32_t frames = 44100;
    ASSERT_TRUE(written.value()->read(buffers, frames).ok());
    ASSERT_EQ(frames, 44100u);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The source was itself written as a WAV file, so the expected value is the quantized
        // sample, not the original float. Channel 3 has no level set and must be exactly zero.
        ASSERT_EQ(buffers.channel(0)[i], qbtest::AudioFixtureFiles::quantized(source[0][i])) << i;
        ASSERT_EQ(buffers.channel(1)[i], qbtest::AudioFixtureFiles::quantized(source[1][i])) << i;
        ASSERT_EQ(buffers.channel(2)[i], buffers.channel(0)[i]) << i;
        ASSERT_EQ(buffers.channel(3)[i], 0.0f) << i;
    }
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileAudioDeviceTest, WritesAHiddenNewFileThatNoPlantedLinkCanStandInFor)
{
    qbtest::AudioFixtureFiles files;
    const std::string victim = files.folder().writeFile("victim", "keep");
    const std::string path = files.folder().pathOf("out.wav");
    // Where a partial file was once written under a name anyone could guess.
    std::filesystem::create_symlink(victim, path + ".partial-" + std::to_string(::getpid()));
    // Taken once the victim and the link are there, so the difference after the start is what the
    // device itself has created.
    const auto before = namesIn(files.folder().path());
    platform::FileAudioDevice device(path, platform::FileDevicePacing::unpaced, 512, 44100.0, 2, 512);
    const auto silence = [](void*, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept {
        std::fill(interleaved, interleaved + std::size_t(frames) * channels, 0.0f);
    };
    ASSERT_TRUE(device.start(silence, nullptr).ok());
    std::vector<std::string> added;
    for (const std::string& name : namesIn(files.folder().path()))
        if (!std::binary_search(before.begin(), before.end(), name)) added.push_back(name);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].front(), '.');
    ASSERT_TRUE(device.waitUntilLimitReached(60.0));
    device.stop();

    EXPECT_EQ(qbtest::AudioFixtureFiles::readBytes(victim), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
    // symlink_status looks at the path itself instead of following a link, so a link left here
    // would fail the check.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    // 512 frames of two 4-byte samples are 4096 bytes; with the 44 ahead of them the file has
    // 4140.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 512u * 2u * 4u);
    auto after = before;
    after.push_back("out.wav");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(namesIn(files.folder().path()), after);   // nothing left beside it
}

TEST(FileAudioDeviceTest, UnwritableFolderFailsToStart)
{
    platform::FileAudioDevice device("/nonexistent-folder/out.wav");
    const auto render = [](void*, float*, std::uint32_t, std::uint32_t) noexcept {};
    EXPECT_FALSE(device.start(render, nullptr).ok());
    EXPECT_FALSE(device.isRunning());
}

void recordFileDeviceThreadName(void* context, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept
{
    std::fill(interleaved, interleaved + std::size_t(frames) * channels, 0.0f);
    auto& name = *static_cast<std::string*>(context);
    // Only the first call stores a name. The test reads the string after stop, so the two threads
    // do not touch it at once.
    if (name.empty()) name = platform::Thread::currentName();
}

TEST(FileAudioDeviceTest, ItsRenderThreadCarriesTheDeviceClassName)
{
    qbtest::AudioFixtureFiles files;
    std::string name;
    platform::FileAudioDevice device(files.folder().pathOf("named.wav"), platform::FileDevicePacing::unpaced, 512);
    ASSERT_TRUE(device.start(&recordFileDeviceThreadName, &name).ok());
    ASSERT_TRUE(device.waitUntilLimitReached(10.0));
    device.stop();  // joins the thread: its write of the name is visible here
    EXPECT_EQ(name, "com.corvandine.FileAudioDevice");
}

// Counts what it is asked for and writes, in every channel, the number of the frame.
struct CountingRender {
    static void render(void* context, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept
    {
        auto& self = *static_cast<CountingRender*>(context);
        const std::uint64_t first = self.frames.load(std::memory_order_relaxed);
        // Values run far past 1.0 as the frame numbers grow, so they come back only from a file
        // that keeps floats unclipped; a float holds whole numbers exactly up to 16,777,216, well
        // beyond these runs.
        for (std::uint32_t i = 0; i < frames; ++i)
            std::fill_n(interleaved + std::size_t(i) * channels, channels, float(first + i));
        if (self.calls.load(std::memory_order_relaxed) == 0) self.firstThread = std::this_thread::get_id();
        self.calls.fetch_add(1, std::memory_order_release);
        self.frames.fetch_add(frames, std::memory_order_release);
    }
    std::atomic<std::uint64_t> calls{0};
    std::atomic<std::uint64_t> frames{0};
    std::thread::id firstThread;   // written before the first release of `calls`
};

// The written file holds, frame after frame, the number of the frame: every frame rendered.
void expectEveryRenderedFrameIn(const std::string& path, std::uint64_t rendered, std::uint32_t channels)
{
    const auto decoded = qbtest::DecodedAudio::readFile(path);
    ASSERT_EQ(decoded.size(), channels);
    // Mismatches are counted and reported once, rather than with a failure for each sample. The
    // size checks come first, since the loop indexes up to rendered; when one fails it leaves only
    // this function, and the calling test goes on.
    std::size_t wrong = 0;
    for (const auto& channel : decoded) {
        ASSERT_EQ(channel.size(), rendered);
        for (std::size_t i = 0; i < rendered; ++i) wrong += channel[i] != float(i);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(FileAudioDeviceTest, ARealTimeDeviceNeverRunsAheadOfTheClockAndItsStopKeepsEveryFrame)
{
    qbtest::AudioFixtureFiles files;
    const std::string path = files.folder().pathOf("paced.wav");
    constexpr std::uint32_t kFramesPerBuffer = 512;
    constexpr double kRate = 44100.0;
    platform::FileAudioDevice device(path, platform::FileDevicePacing::realTime, 0, kRate, 2, kFramesPerBuffer);
    CountingRender render;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(device.start(&CountingRender::render, &render).ok());
    // A sound card plays one buffer per buffer duration: however fast the machine, the
    // buffers written by a moment are at most those due by then (the first at once).
    std::size_t aheadOfTheClock = 0;
    const bool wroteEight = qbtest::MainLoopWaiter::runUntil([&] {
        // The frame count is read before the clock. The other way round, a buffer written between
        // the two reads could look early although it was due.
        const std::uint64_t written = device.framesWritten();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // At 30 ms, 0.030 * 44100 / 512 is 2.58, cut to 2 and raised by the first buffer to 3: up
        // to 1536 frames may have been written.
        aheadOfTheClock += written > (std::uint64_t(elapsed * kRate / kFramesPerBuffer) + 1) * kFramesPerBuffer;
        return written >= 8 * kFramesPerBuffer;
    });
    ASSERT_TRUE(wroteEight);
    device.stop();
    EXPECT_EQ(aheadOfTheClock, 0u);
    EXPECT_FALSE(device.isRunning());
    EXPECT_NE(render.firstThread, std::this_thread::get_id());
    // Compared only after stop, when no buffer can be between being rendered and being written.
    EXPECT_EQ(device.framesWritten(), render.frames.load());
    expectEveryRenderedFrameIn(path, render.frames.load(), 2);
}

TEST(FileAudioDeviceTest, ASteppedDeviceRendersExactlyTheBlocksAskedAndRunsTimersAtAudioTime)
{
    qbtest::AudioFixtureFiles files;
    const std::string path = files.folder().pathOf("stepped.wav");
    platform::RunLoopDriver driver(platform::RunLoop::main(), std::make_shared<platform::ManualClock>());
    platform::FileAudioDevice device(path, platform::FileDevicePacing::stepped);   // 512 frames at 44.1 kHz
    CountingRender render;
    ASSERT_TRUE(device.start(&CountingRender::render, &render).ok());
    EXPECT_EQ(render.calls.load(), 0u);   // no thread of its own
    // 20 ms of audio time is due during the second block (11.6 ms and 23.2 ms).
    std::uint64_t callsAtTimer = 0;
    const auto timer = platform::Timer::schedule(std::chrono::milliseconds(20), platform::Repeats::no,
                                                 [&](platform::Timer&) { callsAtTimer = render.calls.load(); });
    const auto before = driver.now();
    ASSERT_TRUE(device.renderBlocks(3, &driver).ok());
    EXPECT_EQ(render.calls.load(), 3u);
    EXPECT_EQ(render.frames.load(), 3u * 512u);
    EXPECT_EQ(render.firstThread, std::this_thread::get_id());
    EXPECT_EQ(callsAtTimer, 2u);
    // 3 * 512 / 44100 s is about 34.8 ms: the manual clock moved by exactly the audio rendered,
    // however long that took.
    EXPECT_EQ(driver.now() - before, platform::secondsToDuration(3 * 512 / 44100.0));
    ASSERT_TRUE(device.renderBlocks(1).ok());   // without a driver the clock stays
    EXPECT_EQ(render.calls.load(), 4u);
    EXPECT_EQ(driver.now() - before, platform::secondsToDuration(3 * 512 / 44100.0));
    device.stop();
    EXPECT_FALSE(device.renderBlocks(1).ok());
    expectEveryRenderedFrameIn(path, 4 * 512, 4);
}

TEST(FileAudioDeviceTest, ASteppedDeviceStopsAtItsFrameLimitOrWhenWorkItRanStopsIt)
{
    qbtest::AudioFixtureFiles files;
    platform::RunLoopDriver driver(platform::RunLoop::main(), std::make_shared<platform::ManualClock>());
    {
        // The limit ends a buffer short.
        platform::FileAudioDevice limited(files.folder().pathOf("limited.wav"), platform::FileDevicePacing::stepped, 700);
        CountingRender render;
        ASSERT_TRUE(limited.start(&CountingRender::render, &render).ok());
        // Five blocks are asked for, but 700 frames are one of 512 and one of 188; reaching the
        // limit still counts as success.
        ASSERT_TRUE(limited.renderBlocks(5, &driver).ok());
        EXPECT_EQ(render.calls.load(), 2u);
        EXPECT_EQ(limited.framesWritten(), 700u);
        limited.stop();
        expectEveryRenderedFrameIn(limited.path(), 700, 4);
    }
    {
        // A timer stopping the output in the middle of a step, as the graph's stop does.
        platform::FileAudioDevice stopped(files.folder().pathOf("stopped.wav"), platform::FileDevicePacing::stepped);
        CountingRender render;
        ASSERT_TRUE(stopped.start(&CountingRender::render, &render).ok());
        // Due at 30 ms, after block two ends at 23.2 ms and before block three ends at 34.8: it
        // runs inside renderBlocks once three blocks are rendered. The stop makes the call fail,
        // unlike the limit above, yet the three blocks are kept in the file.
        const auto timer = platform::Timer::schedule(std::chrono::milliseconds(30), platform::Repeats::no,
                                                     [&](platform::Timer&) { stopped.stop(); });
        EXPECT_FALSE(stopped.renderBlocks(10, &driver).ok());
        EXPECT_EQ(render.calls.load(), 3u);
        EXPECT_FALSE(stopped.isRunning());
        expectEveryRenderedFrameIn(stopped.path(), 3 * 512, 4);
    }
}

TEST(FileAudioDeviceTest, OnlyAStartedSteppedDeviceRendersBlocks)
{
    qbtest::AudioFixtureFiles files;
    CountingRender render;
    platform::FileAudioDevice notStarted(files.folder().pathOf("a.wav"), platform::FileDevicePacing::stepped);
    EXPECT_FALSE(notStarted.renderBlocks(1).ok());
    platform::FileAudioDevice paced(files.folder().pathOf("b.wav"), platform::FileDevicePacing::realTime, 512);
    ASSERT_TRUE(paced.start(&CountingRender::render, &render).ok());
    EXPECT_FALSE(paced.renderBlocks(1).ok());
    // Stopped before the count is read; the stop may come before the thread's one buffer, so 0
    // calls are as good as 1.
    paced.stop();
    EXPECT_LE(render.calls.load(), 1u);   // only its own thread's buffer, up to the limit
}

}  // namespace
