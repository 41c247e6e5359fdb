// Two decks as the program chains them (file player, varispeed resampler, effect container
// with equaliser, filter and two effects), mixed into the null device, one deck at speed 1.0,
// the other at 1.03.
// - Offline, without key lock: only the render thread's time counts (before each slice the
//   feeders, decoding on their own threads, have it buffered). "realtime_x" is seconds of
//   audio per second of rendering on the one render thread; "realtime_x_cpu" per second of
//   that thread's processor time, which other programs on a busy machine do not inflate.
// - On the real-time null device at 128 frames, both decks key-locked: 60 s of playing (600 s
//   with QUIB_BENCH_LONG=1), reporting the device's late buffers and the players' underruns,
//   with each late buffer's render time and wake delay; then the device alone for as long.
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/audio/DJTResampler.h"
#include "Classes/effects/QBAbstractFX.h"
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/QBFilter.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "bench/BenchMainLoop.h"
#include "bench/MixerIntoDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <time.h>

namespace {

constexpr std::uint32_t kSliceFrames = 4096;
constexpr std::uint64_t kRenderFrames = 30 * 44100;
constexpr std::uint32_t kMaxFrames = 4096;

// A 40-second stereo WAV of one tone, made by the ffmpeg command once per run.
std::string toneFile(int frequency)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quib-bench-deck-" + std::to_string(frequency) + ".wav")).string();
    if (!std::filesystem::exists(path)) {
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=" +
                                    std::to_string(frequency) + ":duration=40' -ac 2 -c:a pcm_s16le '" + path + "'";
        if (std::system(command.c_str()) != 0) return {};
    }
    return path;
}

using bench::runMainLoopUntil;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One deck's chain, linked as the deck's audio side links it.
struct Deck {
    platform::Ref<QBAudioFilePlayer> player;
    platform::Ref<DJTResampler> resampler;
    platform::Ref<QBFilter> filter;
    platform::Ref<QBFXContainer> effects;

    Deck(platform::AudioGraph& graph, platform::AudioNodeId mixer, std::uint32_t bus, float speed, bool keyLock = false)
    {
        const platform::StreamFormat format = QBAbstractFilePlayer::defaultRenderFormat();
        player = platform::make<QBAudioFilePlayer>(QBAudioUnitInput{&graph, mixer, bus}, format);
        resampler = platform::make<DJTResampler>(format, kMaxFrames);
        filter = QBFilter::filterWithFormat(format, kMaxFrames);
        effects = platform::make<QBFXContainer>(format, kMaxFrames);
        effects->setFilter(filter);
        resampler->setFilePlayer(player.get());
        resampler->setSpeed(speed);
        player->setProcessingChain({resampler, effects});
        effects->eq().setLowGain(-6.0f);
        effects->eq().setCenterGain(2.0f);
        effects->eq().setHighGain(-3.0f);
        if (filter) filter->setParameterValue(0.35f);
        effects->setTypeForFX("BCDelay", QBFXContainer::kFx1);
        effects->setTypeForFX("BCFlanger", QBFXContainer::kFx2);
        for (QBAbstractFX* fx : {effects->fx1(), effects->fx2()})
            if (fx) fx->setEnabled(true);
        resampler->setPreservesPitch(keyLock);
    }
};

// The output unit and a mixer of two decks into it, on `device`.
struct TwoDeckGraph {
    platform::AudioGraph graph;
    platform::AudioNodeId mixer = 0;

    explicit TwoDeckGraph(std::unique_ptr<platform::AudioOutputDevice> device)
        : mixer(bench::openMixerIntoDevice(graph, std::move(device)))
    {
        platform::AudioProcessor* mixerUnit = nullptr;
        graph.processorOf(mixer, mixerUnit);
        mixerUnit->setElementCount(platform::AudioScope::input, 2);
        mixerUnit->setMaximumFramesPerSlice(kMaxFrames);
    }
    ~TwoDeckGraph()
    {
        graph.stop();
        graph.disconnectInput(mixer, 0);
        graph.disconnectInput(mixer, 1);
        graph.update();
    }
};

bool loadBoth(Deck (&decks)[2])
{
    const std::string first = toneFile(440);
    const std::string second = toneFile(660);
    if (first.empty() || second.empty()) return false;
    decks[0].player->setURL(platform::URL::fileURL(first));
    decks[1].player->setURL(platform::URL::fileURL(second));
    return runMainLoopUntil([&] { return decks[0].player->fileLoaded() && decks[1].player->fileLoaded(); });
}

void BM_TwoDecksWithEffectsRenderOffline(benchmark::State& state)
{
    using namespace platform;
    auto device = std::make_unique<NullAudioDevice>(NullDevicePacing::offline);
    NullAudioDevice& nullDevice = *device;
    TwoDeckGraph engine(std::move(device));
    Deck decks[2] = {Deck(engine.graph, engine.mixer, 0, 1.0f), Deck(engine.graph, engine.mixer, 1, 1.03f)};
    if (!loadBoth(decks)) {
        state.SkipWithError("the test files did not load");
        return;
    }
    engine.graph.initialize();
    engine.graph.update();
    engine.graph.start();
    for (Deck& deck : decks) deck.player->setPlaying(true);
    // Enough buffered in both rings for the next slice at the faster deck's speed.
    auto buffered = [&] {
        bool ready = true;
        for (Deck& deck : decks) {
            if (deck.player->audioBuffer().numFramesAvailableToRead(false) < 2 * kSliceFrames) {
                deck.player->wakeupReadThreadAndBlock(true);
                ready = false;
            }
        }
        return ready;
    };
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        for (Deck& deck : decks) deck.player->setStartFrame(0);
        nullDevice.renderOffline(512);   // takes the jumps over
        double seconds = 0.0;
        for (std::uint64_t done = 0; done < kRenderFrames; done += kSliceFrames) {
            while (!buffered()) std::this_thread::yield();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuSeconds();
            nullDevice.renderOffline(kSliceFrames);
            cpuSeconds += threadCpuSeconds() - cpuStart;
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
    }
    const double audioSeconds = double(kRenderFrames) / 44100.0 * double(state.iterations());
    state.counters["realtime_x"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["realtime_x_cpu"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
}
BENCHMARK(BM_TwoDecksWithEffectsRenderOffline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// 60 s of real-time playing, or 600 s with QUIB_BENCH_LONG=1.
std::chrono::seconds realTimePlaying()
{
    const char* longRun = std::getenv("QUIB_BENCH_LONG");
    return std::chrono::seconds(longRun && std::strcmp(longRun, "1") == 0 ? 600 : 60);
}

// The device's pacing figures, and what made each late buffer late: its render, or the pacing
// thread waking late for it.
void reportPacing(benchmark::State& state, const platform::NullAudioDevice& device, std::uint64_t lateBefore)
{
    state.counters["late_buffers"] = double(device.lateBuffers() - lateBefore);
    state.counters["first_late_buffer"] = double(device.firstLateBuffer());   // -1: none
    state.counters["longest_render_ms"] = double(device.longestRender().count()) * 1e-6;
    state.counters["longest_wake_delay_ms"] = double(device.longestWakeDelay().count()) * 1e-6;
    for (const platform::NullAudioDevice::LateBuffer& late : device.lateBufferRecords())
        std::fprintf(stderr, "late buffer %lld at %.2f s: render %.3f ms, woke %.3f ms after it was due\n",
                     static_cast<long long>(late.number), double(late.number) * device.framesPerBuffer() / device.sampleRate(),
                     double(late.render.count()) * 1e-6, double(late.wakeDelay.count()) * 1e-6);
}

void BM_TwoKeyLockedDecksOnTheRealTimeNullDevice(benchmark::State& state)
{
    using namespace platform;
    const std::chrono::seconds playing = realTimePlaying();
    auto device = std::make_unique<NullAudioDevice>(NullDevicePacing::realTime, 44100.0, 2, 128);
    NullAudioDevice& nullDevice = *device;
    TwoDeckGraph engine(std::move(device));
    Deck decks[2] = {Deck(engine.graph, engine.mixer, 0, 1.0f, true), Deck(engine.graph, engine.mixer, 1, 1.03f, true)};
    if (!loadBoth(decks)) {
        state.SkipWithError("the test files did not load");
        return;
    }
    for (QBAudioFilePlayer* player : {decks[0].player.get(), decks[1].player.get()}) player->setAutoRepeat(true);
    engine.graph.initialize();
    engine.graph.update();
    for (auto _ : state) {
        for (Deck& deck : decks) deck.player->setPlaying(true);
        engine.graph.start();
        const std::uint64_t lateBefore = nullDevice.lateBuffers();
        const auto end = std::chrono::steady_clock::now() + playing;
        runMainLoopUntil([&] { return std::chrono::steady_clock::now() >= end; }, playing + std::chrono::seconds(1));
        engine.graph.stop();
        reportPacing(state, nullDevice, lateBefore);
        state.counters["underruns"] = double(decks[0].player->underrunCount() + decks[1].player->underrunCount());
        state.counters["seconds"] = double(playing.count());
    }
}
BENCHMARK(BM_TwoKeyLockedDecksOnTheRealTimeNullDevice)->Unit(benchmark::kSecond)->Iterations(1);

// The same device pulling silence from an empty render function, for as long: the late
// buffers that the machine's scheduling alone causes, to read the engine's figure against.
void BM_NothingOnTheRealTimeNullDevice(benchmark::State& state)
{
    platform::NullAudioDevice device(platform::NullDevicePacing::realTime, 44100.0, 2, 128);
    const auto silence = [](void*, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept {
        std::fill(interleaved, interleaved + std::size_t(frames) * channels, 0.0f);
    };
    for (auto _ : state) {
        if (!device.start(silence, nullptr).ok()) {
            state.SkipWithError("the null device did not start");
            return;
        }
        std::this_thread::sleep_for(realTimePlaying());
        device.stop();
        reportPacing(state, device, 0);
    }
}
BENCHMARK(BM_NothingOnTheRealTimeNullDevice)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
