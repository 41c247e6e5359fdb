// Render speed of one file player pulled through a mixer into the null device, offline.
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "bench/BenchMainLoop.h"
#include "bench/OfflinePlayerGraph.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr std::uint32_t kSliceFrames = 8192;
constexpr std::uint64_t kRenderFrames = 60 * 44100;

// A 70-second stereo WAV made by the ffmpeg command, once per run.
std::string wavFile()
{
    const std::string path = (std::filesystem::temp_directory_path() / "quib-bench-70s.wav").string();
    if (!std::filesystem::exists(path)) {
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=440:duration=70' "
                                    "-f lavfi -i 'sine=frequency=660:duration=70' -filter_complex amerge -ac 2 "
                                    "-c:a pcm_s16le '" + path + "'";
        if (std::system(command.c_str()) != 0) return {};
    }
    return path;
}

using bench::runMainLoopUntil;

// Only the render time counts: before each slice the feeder (decoding on its own thread) is
// given the time to have the slice buffered, so the figure is the render path's alone.
void BM_FilePlayerRendersSixtySecondsOffline(benchmark::State& state)
{
    using namespace platform;
    const std::string path = wavFile();
    if (path.empty()) {
        state.SkipWithError("cannot make the test file");
        return;
    }
    bench::OfflinePlayerGraph offline;
    AudioGraph& graph = offline.graph;
    NullAudioDevice& nullDevice = *offline.device;
    const Ref<QBAudioFilePlayer>& player = offline.player;
    player->setURL(URL::fileURL(path));
    if (!runMainLoopUntil([&] { return player->fileLoaded(); })) {
        state.SkipWithError("the file did not load");
        return;
    }
    graph.initialize();
    graph.update();
    graph.start();
    player->setPlaying(true);
    const QBAudioBuffer& ring = player->audioBuffer();
    for (auto _ : state) {
        player->setStartFrame(0);
        nullDevice.renderOffline(512);   // takes the jump over
        while (ring.currentFilePositionOfReadOffset() >= kSliceFrames) std::this_thread::yield();   // the jump landed
        double seconds = 0.0;
        for (std::uint64_t done = 0; done < kRenderFrames; done += kSliceFrames) {
            while (ring.numFramesAvailableToRead(false) < kSliceFrames) {
                player->wakeupReadThreadAndBlock(true);
                std::this_thread::yield();
            }
            const auto start = std::chrono::steady_clock::now();
            nullDevice.renderOffline(kSliceFrames);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
    }
    state.counters["realtime_x"] =
        benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    graph.stop();
    graph.disconnectInput(offline.mixer, 0);
    graph.update();
}
BENCHMARK(BM_FilePlayerRendersSixtySecondsOffline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
