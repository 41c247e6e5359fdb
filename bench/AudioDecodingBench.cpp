// Decoding speed of compressed files and render speed of the graph, offline on one core.
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/MatrixMixer.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double kFileSeconds = 300.0;

// A 5-minute stereo tone encoded by the ffmpeg command, made once per run.
std::string encodedFile(const std::string& extension, const std::string& codec)
{
    // A file already at this path is reused without a look at its contents, so changed encoder
    // arguments take effect only once the old file is gone.
    const std::string path = (std::filesystem::temp_directory_path() / ("quib-bench-5min." + extension)).string();
    if (!std::filesystem::exists(path)) {
        // The two mono sines become the two channels of one stereo stream. The codec text stays
        // unquoted so that the shell splits it into separate arguments, while the path is quoted.
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=440:duration=300' "
                                    "-f lavfi -i 'sine=frequency=660:duration=300' -filter_complex amerge -ac 2 " +
                                    codec + " '" + path + "'";
        // A failed command yields an empty path, which decodeWholeFile turns into a skipped
        // benchmark.
        if (std::system(command.c_str()) != 0) return {};
    }
    return path;
}

void decodeWholeFile(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("cannot make the test file");
        return;
    }
    platform::AudioBufferStorage storage(2, 4096);
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Opening is inside the timed loop, so its cost counts, and each iteration starts again at
        // the beginning of the file.
        auto decoder = platform::AudioFileDecoder::open(path);
        if (!decoder) {
            state.SkipWithError(decoder.error().description().c_str());
            return;
        }
        decoder.value()->setClientFormat(platform::StreamFormat::render(2));
        for (;;) {
            platform::AudioBuffers buffers = storage.sized(4096);
            // Goes in as the room in the buffers and comes back as the frames delivered, so it is
            // set again before each read; zero ends the file.
            std::uint32_t n = 4096;
            decoder.value()->read(buffers, n);
            if (n == 0) break;
            frames += n;
        }
    }
    // Frames add up over all iterations: three passes over 300 seconds are 900 seconds of audio,
    // and 1.5 seconds of measured time would give 600.
    state.counters["realtime_x"] = benchmark::Counter(double(frames) / 44100.0, benchmark::Counter::kIsRate);
}

void BM_DecodeMp3FiveMinutes(benchmark::State& state)
{
    decodeWholeFile(state, encodedFile("mp3", "-c:a libmp3lame -b:a 192k"));
}
BENCHMARK(BM_DecodeMp3FiveMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeAacFiveMinutes(benchmark::State& state)
{
    decodeWholeFile(state, encodedFile("m4a", "-c:a aac -b:a 192k"));
}
BENCHMARK(BM_DecodeAacFiveMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A constant fill costs little, so the time measured is mostly the graph's own. The context
// pointer is unused, which is why it is registered with nullptr.
platform::Status halfScale(void*, std::uint32_t&, const platform::RenderTime&, std::uint32_t, std::uint32_t frames,
                           platform::AudioBuffers& io) noexcept
{
    for (std::uint32_t c = 0; c < io.count(); ++c)
        for (std::uint32_t i = 0; i < frames; ++i) io.channel(c)[i] = 0.5f;
    return {};
}

// One stereo source through the matrix mixer and the output unit into the offline null device.
void BM_GraphRendersSixtySecondsOffline(benchmark::State& state)
{
    platform::AudioGraph graph;
    platform::AudioNodeId output = 0, matrix = 0;
    graph.addNode({platform::ComponentType::output, platform::ComponentSubType::deviceOutput, platform::ComponentMaker::builtIn}, output);
    graph.addNode({platform::ComponentType::mixer, platform::ComponentSubType::matrixMixer, platform::ComponentMaker::builtIn}, matrix);
    graph.open();
    platform::AudioProcessor* processor = nullptr;
    graph.processorOf(matrix, processor);
    processor->setStreamFormat(platform::AudioScope::output, 0, platform::StreamFormat::render(4));
    graph.processorOf(output, processor);
    auto device = std::make_unique<platform::NullAudioDevice>(platform::NullDevicePacing::offline);
    // Taken before the move below: moving the unique_ptr leaves the device at the same address,
    // and the loop still needs it to drive rendering.
    platform::NullAudioDevice& nullDevice = *device;
    // The cast is unchecked and relies on `processor` now being the output node's, not the matrix
    // mixer's.
    static_cast<platform::OutputProcessor*>(processor)->setDevice(std::move(device));
    graph.connect(matrix, 0, output, 0);
    graph.setInputCallback(matrix, 0, {&halfScale, nullptr});
    graph.initialize();
    graph.start();
    // One iteration renders 2,646,000 frames, so ten iterations stand for 600 seconds of audio in
    // the counter below.
    for (auto _ : state) nullDevice.renderOffline(60 * 44100);
    state.counters["realtime_x"] =
        benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GraphRendersSixtySecondsOffline)->Unit(benchmark::kMillisecond);

}  // namespace
