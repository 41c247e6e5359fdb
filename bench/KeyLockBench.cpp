// Cost of a key-locked deck's chain (render side plus its worker) against the stretcher alone
// on the same audio, ratio and output amount. Both report the process's CPU time, so the
// worker's share counts; neither waits by spinning.
#include "Classes/DJAudioUnits/DJRealTimeProcessing.h"
#include "Classes/audio/QBTimePitchDirect.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/TimeStretcher.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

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

void BM_StretcherAlone(benchmark::State& state)
{
    auto made = platform::TimeStretcher::make(kRate, 2, platform::StretchEngine::faster, 4096);
    if (!made) {
        state.SkipWithError("no stretcher");
        return;
    }
    platform::TimeStretcher& stretcher = **made;
    stretcher.setTimeRatio(1.0 / kSpeed);
    auto tones = platform::make<Tones>();
    platform::AudioBufferStorage input(2, 4096);
    platform::AudioBufferStorage output(2, 4096);
    for (auto _ : state) {
        std::uint64_t made = 0;
        while (made < kOutputFrames) {
            if (stretcher.available() == 0) {
                std::uint32_t needed = stretcher.samplesRequired();
                needed = std::min(needed == 0 ? 128u : needed, 4096u);
                platform::AudioBuffers in = input.sized(needed);
                tones->fill(in.channel(0), in.channel(1), needed);
                const float* channels[2] = {in.channel(0), in.channel(1)};
                stretcher.process(channels, needed);
            }
            platform::AudioBuffers out = output.sized(kCycleFrames);
            float* channels[2] = {out.channel(0), out.channel(1)};
            made += stretcher.retrieve(channels, kCycleFrames);
        }
        benchmark::DoNotOptimize(output.buffers().channel(0)[0]);
    }
    state.counters["output_s"] = double(kOutputFrames) / kRate;
}
BENCHMARK(BM_StretcherAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

void BM_KeyLockedChain(benchmark::State& state)
{
    auto unit = platform::make<QBTimePitchDirect>(platform::StreamFormat::render(2), 4096);
    unit->setInputProcessor(platform::make<Tones>());
    platform::AudioBufferStorage storage(2, kCycleFrames);
    unit->setRate(kSpeed);
    unit->resetToFilePositionInvalidatingRenderBufferInmediatly(0.0f, true);
    std::uint64_t underruns = 0;
    for (auto _ : state) {
        const std::uint64_t before = unit->underrunFrames();
        for (std::uint64_t played = 0; played < kOutputFrames; played += kCycleFrames) {
            while (unit->framesReadyToPlay() < kCycleFrames)
                std::this_thread::sleep_for(std::chrono::microseconds(50));   // as a sound card waits
            platform::AudioBuffers io = storage.sized(kCycleFrames);
            std::uint32_t flags = 0;
            unit->processBuffer(io, kCycleFrames, &flags, {}, nullptr);
        }
        underruns += unit->underrunFrames() - before;
    }
    state.counters["output_s"] = double(kOutputFrames) / kRate;
    state.counters["underrun_frames"] = double(underruns);
}
BENCHMARK(BM_KeyLockedChain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace
