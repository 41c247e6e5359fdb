// Load to first audio: from handing a local five-minute file to the loading road (the track
// made from its URL, the URL given to the deck's kind of file player, play pressed as soon as
// it reports the file loaded) to the file's first frame leaving the player, for WAV, MP3, AAC and FLAC. The graph renders offline in slices
// of 256 frames while the main loop turns, so the figure is the load path's, not a device's.
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/QBTrackFactory.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/RunLoop.h"
#include "bench/OfflinePlayerGraph.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A five-minute stereo file of the extension's kind, made by the ffmpeg command once per run.
std::string fiveMinuteFile(const std::string& extension, const std::string& codec)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("quib-bench-5min." + extension)).string();
    if (!std::filesystem::exists(path)) {
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=440:duration=300' "
                                    "-ac 2 -ar 44100 -c:a " + codec + " '" + path + "'";
        if (std::system(command.c_str()) != 0) return {};
    }
    return path;
}

void BM_LoadToFirstAudio(benchmark::State& state, const char* extension, const char* codec)
{
    using namespace platform;
    const std::string path = fiveMinuteFile(extension, codec);
    if (path.empty()) {
        state.SkipWithError("cannot make the test file");
        return;
    }
    bench::OfflinePlayerGraph offline;
    AudioGraph& graph = offline.graph;
    NullAudioDevice& nullDevice = *offline.device;
    const Ref<QBAudioFilePlayer>& player = offline.player;
    graph.initialize();
    graph.update();
    graph.start();
    const QBAudioBuffer& ring = player->audioBuffer();
    RunLoop& loop = RunLoop::main();
    const auto turnUntil = [&](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            nullDevice.renderOffline(256);
            loop.runUntil(loop.now() + std::chrono::microseconds(100));
        }
        return true;
    };
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(URL::fileURL(path)));
        player->setURLWithCachedDurationInSeconds(track->URL(), track->duration());
        // Play is pressed the moment the deck reports the file loaded.
        const bool loaded = turnUntil([&] { return player->fileLoaded(); });
        player->setPlaying(true);
        const bool heard = loaded && turnUntil([&] { return ring.currentFilePositionOfReadOffset() > 0; });
        const auto end = std::chrono::steady_clock::now();
        if (!heard) {
            state.SkipWithError("no audio left the player");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        player->setPlaying(false);
        player->setURL(URL());
        turnUntil([&] { return !player->fileLoaded(); });
    }
    graph.stop();
}

BENCHMARK_CAPTURE(BM_LoadToFirstAudio, wav, "wav", "pcm_s16le")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadToFirstAudio, mp3, "mp3", "libmp3lame")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadToFirstAudio, aac, "m4a", "aac")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadToFirstAudio, flac, "flac", "flac")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
