#include "Platform/Audio/FileAudioDevice.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/MatrixMixer.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"

#include <unistd.h>

#include <algorithm>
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
    auto& mixer = static_cast<platform::MatrixMixer&>(*processor);
    ASSERT_TRUE(mixer.setStreamFormat(AudioScope::output, 0, platform::StreamFormat::render(4)).ok());
    ASSERT_TRUE(graph.processorOf(output, processor).ok());
    auto& outputUnit = static_cast<platform::OutputProcessor&>(*processor);
    const std::string outPath = files.folder().pathOf("out.wav");
    auto device = std::make_unique<platform::FileAudioDevice>(outPath, 44100);
    platform::FileAudioDevice& fileDevice = *device;
    ASSERT_TRUE(outputUnit.setDevice(std::move(device)).ok());
    ASSERT_TRUE(graph.connect(matrix, 0, output, 0).ok());
    ASSERT_TRUE(graph.setInputCallback(matrix, 0, {&playDecoder, &decoder}).ok());
    ASSERT_TRUE(graph.initialize().ok());
    // Left to main left (0) and cue left (2), right to main right (1).
    std::vector<float> levels;
    ASSERT_TRUE(mixer.levels(levels).ok());
    levels[0 * 5 + 0] = 1;
    levels[0 * 5 + 2] = 1;
    levels[1 * 5 + 1] = 1;
    ASSERT_TRUE(mixer.setLevels(levels).ok());
    ASSERT_TRUE(graph.start().ok());
    ASSERT_TRUE(fileDevice.waitUntilLimitReached(60.0));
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
    const auto before = namesIn(files.folder().path());
    platform::FileAudioDevice device(path, 512, 44100.0, 2, 512);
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
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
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
    if (name.empty()) name = platform::Thread::currentName();
}

TEST(FileAudioDeviceTest, ItsRenderThreadCarriesTheDeviceClassName)
{
    qbtest::AudioFixtureFiles files;
    std::string name;
    platform::FileAudioDevice device(files.folder().pathOf("named.wav"), 512);
    ASSERT_TRUE(device.start(&recordFileDeviceThreadName, &name).ok());
    ASSERT_TRUE(device.waitUntilLimitReached(10.0));
    device.stop();  // joins the thread: its write of the name is visible here
    EXPECT_EQ(name, "com.corvandine.FileAudioDevice");
}

}  // namespace
