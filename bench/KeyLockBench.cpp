// Cost of a key-locked deck's chain (render side plus its worker) against the stretcher alone
// on the same audio, ratio and blocks. Both play as a sound card drives a render thread: one
// 512-frame block at each block's time in real time, the stretcher alone called from the
// render thread itself, the chain's render side only copying out what its worker made (it never
// waits for the worker: frames missing are counted as underrun_frames). Both report the
// process's CPU time, so the worker's share, its sleeps and its wake-ups count, and so does the
// device's waking, the same for both. BM_StretcherFlatOut is the stretcher's throughput without
// pauses, for reference: run in short bursts, as in a set, the same work costs more.
//
// BM_KeyLockedChainAgainstStretcherAloneOnOneCore plays the two in turn, five times each, with
// every thread on one core, and reports the ratio. On a virtual machine each wake of a second,
// idle virtual CPU costs the guest far more than on real hardware, and the run-to-run scatter
// of the two separate benchmarks is larger than the difference they are meant to show; on one
// core, taken in turns, the pair compares the chain's own work.
#include "Classes/DJAudioUnits/DJRealTimeProcessing.h"
#include "Classes/audio/QBTimePitchDirect.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/TimeStretcher.h"
#include "Platform/Foundation/Thread.h"

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <time.h>

namespace {

constexpr double kRate = 44100.0;
constexpr float kSpeed = 1.2f;
constexpr std::uint32_t kCycleFrames = 512;
constexpr std::uint64_t kOutputFrames = 10 * 44100;

// Two tones, one per channel, made as they are pulled.
class Tones final : public DJRealTimeProcessing {
    QB_OBJECT(Tones)
public:
    void fill(float* left, float* right, std::uint32_t frames) noexcept
    {
        for (std::uint32_t i = 0; i < frames; ++i, ++m_frame) {
            const double t = double(m_frame) / kRate;
            left[i] = float(0.4 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
            right[i] = float(0.4 * std::sin(2.0 * std::numbers::pi * 660.0 * t));
        }
    }
    std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t frames, std::uint32_t*,
                               const platform::RenderTime&, std::uint32_t*) noexcept override
    {
        fill(buffer.channel(0), buffer.channel(1), frames);
        return 0;
    }

private:
    std::uint64_t m_frame = 0;
};

const platform::ClassInfo& Tones::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<Tones>("Tones", DJRealTimeProcessing::staticClassInfo());
    return info;
}

// Calls `render` once per block at the block's time in real time, for kOutputFrames of output,
// on a thread of real-time priority as the device's (a late wake on a busy machine would render
// several blocks at once, faster than any card takes them).
template <class Render>
void playInRealTime(Render&& render)
{
    std::thread device([&render] {
        platform::Thread::requestRealtimePriority(1.0);
        using Clock = std::chrono::steady_clock;
        const auto cycle = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kCycleFrames / kRate));
        Clock::time_point due = Clock::now();
        for (std::uint64_t played = 0; played < kOutputFrames; played += kCycleFrames) {
            std::this_thread::sleep_until(due);   // the card's interrupt
            due += cycle;
            render();
        }
    });
    device.join();
}

// The stretcher with the tones as its input, fed as much as it asks for.
class StretchedTones {
public:
    StretchedTones()
    {
        auto made = platform::TimeStretcher::make(kRate, 2, platform::StretchEngine::faster, 4096);
        if (!made) return;
        m_stretcher = std::move(*made);
        m_stretcher->setTimeRatio(1.0 / kSpeed);
    }
    bool made() const noexcept { return m_stretcher != nullptr; }
    /// Feeds the stretcher until it has at least `frames` to give (at least some for 0).
    void feedFor(std::uint32_t frames)
    {
        do {
            std::uint32_t needed = m_stretcher->samplesRequired();
            needed = std::min(needed == 0 ? 128u : needed, 4096u);
            platform::AudioBuffers in = m_input.sized(needed);
            m_tones->fill(in.channel(0), in.channel(1), needed);
            const float* channels[2] = {in.channel(0), in.channel(1)};
            m_stretcher->process(channels, needed);
        } while (m_stretcher->available() < std::max(frames, 1u));
    }
    std::uint32_t retrieve(std::uint32_t frames)
    {
        platform::AudioBuffers out = m_output.sized(frames);
        float* channels[2] = {out.channel(0), out.channel(1)};
        const std::uint32_t got = m_stretcher->retrieve(channels, frames);
        benchmark::DoNotOptimize(out.channel(0)[0]);
        return got;
    }
    std::uint32_t available() const noexcept { return m_stretcher->available(); }

private:
    std::unique_ptr<platform::TimeStretcher> m_stretcher;
    platform::Ref<Tones> m_tones = platform::make<Tones>();
    platform::AudioBufferStorage m_input{2, 4096};
    platform::AudioBufferStorage m_output{2, 4096};
};

// A key-locked chain over the tones, its worker started as the resampler starts it, before the
// first cycle that plays it.
platform::Ref<QBTimePitchDirect> startedChain()
{
    auto unit = platform::make<QBTimePitchDirect>(platform::StreamFormat::render(2), 4096);
    unit->setInputProcessor(platform::make<Tones>());
    unit->setRate(kSpeed);
    unit->resetToFilePositionInvalidatingRenderBufferInmediatly(0.0f, true);
    while (unit->framesReadyToPlay() < kCycleFrames)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return unit;
}

void playChain(QBTimePitchDirect& unit)
{
    platform::AudioBufferStorage storage(2, kCycleFrames);
    playInRealTime([&] {
        platform::AudioBuffers io = storage.sized(kCycleFrames);
        std::uint32_t flags = 0;
        unit.processBuffer(io, kCycleFrames, &flags, {}, nullptr);
    });
}

void playStretcherAlone(StretchedTones& stretched)
{
    playInRealTime([&] {
        if (stretched.available() < kCycleFrames) stretched.feedFor(kCycleFrames);
        stretched.retrieve(kCycleFrames);
    });
}

void BM_StretcherFlatOut(benchmark::State& state)
{
    StretchedTones stretched;
    if (!stretched.made()) {
        state.SkipWithError("no stretcher");
        return;
    }
    for (auto _ : state) {
        for (std::uint64_t made = 0; made < kOutputFrames;) {
            if (stretched.available() == 0) stretched.feedFor(0);
            made += stretched.retrieve(kCycleFrames);
        }
    }
    state.counters["output_s"] = double(kOutputFrames) / kRate;
}
BENCHMARK(BM_StretcherFlatOut)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

void BM_StretcherAlone(benchmark::State& state)
{
    StretchedTones stretched;
    if (!stretched.made()) {
        state.SkipWithError("no stretcher");
        return;
    }
    for (auto _ : state) playStretcherAlone(stretched);
    state.counters["output_s"] = double(kOutputFrames) / kRate;
}
// Real time: ten seconds a run.
BENCHMARK(BM_StretcherAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

void BM_KeyLockedChain(benchmark::State& state)
{
    auto unit = startedChain();
    std::uint64_t underruns = 0;
    std::uint64_t passes = 0;
    for (auto _ : state) {
        const std::uint64_t underrunsBefore = unit->underrunFrames();
        const std::uint64_t passesBefore = unit->workerPasses();
        playChain(*unit);
        underruns += unit->underrunFrames() - underrunsBefore;
        passes += unit->workerPasses() - passesBefore;
    }
    state.counters["output_s"] = double(kOutputFrames) / kRate;
    state.counters["underrun_frames"] = double(underruns);
    state.counters["worker_passes"] = double(passes) / double(state.iterations());
}
BENCHMARK(BM_KeyLockedChain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

// Pins the calling thread, and the threads it starts from now on, to the core it runs on.
class OnOneCore {
public:
    OnOneCore()
    {
        CPU_ZERO(&m_before);
        if (sched_getaffinity(0, sizeof m_before, &m_before) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        m_pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OnOneCore()
    {
        if (m_pinned) sched_setaffinity(0, sizeof m_before, &m_before);
    }
    bool pinned() const noexcept { return m_pinned; }

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <class Play>
double cpuSecondsOf(Play&& play)
{
    const double before = processCpuSeconds();
    play();
    return processCpuSeconds() - before;
}

double median(std::array<double, 5> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_KeyLockedChainAgainstStretcherAloneOnOneCore(benchmark::State& state)
{
    const OnOneCore oneCore;   // before the chains' workers start, so they inherit it
    if (!oneCore.pinned()) {
        state.SkipWithError("cannot pin the bench to one core");
        return;
    }
    std::array<double, 5> alone{};
    std::array<double, 5> chain{};
    std::array<double, 5> ratios{};
    for (auto _ : state) {
        for (std::size_t turn = 0; turn < alone.size(); ++turn) {
            StretchedTones stretched;
            if (!stretched.made()) {
                state.SkipWithError("no stretcher");
                return;
            }
            alone[turn] = cpuSecondsOf([&] { playStretcherAlone(stretched); });
            // Made and let go in its own turn: no worker of it wakes during the stretcher's.
            auto unit = startedChain();
            chain[turn] = cpuSecondsOf([&] { playChain(*unit); });
            ratios[turn] = chain[turn] / alone[turn];
        }
    }
    state.counters["alone_cpu_ms"] = 1000.0 * median(alone);
    state.counters["chain_cpu_ms"] = 1000.0 * median(chain);
    state.counters["ratio"] = median(ratios);
    state.counters["worst_ratio"] = *std::max_element(ratios.begin(), ratios.end());
}
// Real time: five turns of ten seconds each for both.
BENCHMARK(BM_KeyLockedChainAgainstStretcherAloneOnOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
