// What recording costs: the render-thread copy of one 128-frame cycle into the recorder's
// ring, and the writer's encoding speed per type on one core (reported as times real time).
#include "Platform/Audio/AsyncAudioFileWriter.h"
#include "Platform/Audio/AudioFileWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

std::string scratchPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("quib-bench-" + std::to_string(::getpid()) + "-" + name)).string();
}

std::vector<float> tone(std::size_t frames, double frequency)
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / kRate));
    return samples;
}

// One render cycle's copy into the ring; the writer drains it on its own thread.
void RenderCycleCopy(benchmark::State& state)
{
    const std::string path = scratchPath("cycle.wav");
    auto writer = platform::AsyncAudioFileWriter::create(path, platform::AudioFileKind::wavPcm16, kRate, 2);
    if (!writer) {
        state.SkipWithError(writer.error().description().c_str());
        return;
    }
    const auto left = tone(128, 440.0), right = tone(128, 660.0);
    const float* channels[2] = {left.data(), right.data()};
    for (auto _ : state) (*writer)->writeAsync(channels, 128);
    state.counters["lost frames"] = double((*writer)->lostFrames());
    (*writer)->finish();
    std::filesystem::remove(path);
}
// Fewer cycles than the ring holds, so every copy lands (the lost-frames counter shows it).
BENCHMARK(RenderCycleCopy)->Iterations(4000)->Repetitions(10)->ReportAggregatesOnly(true);

// Encoding one minute of stereo audio; the counter is seconds of audio per second of work.
void Encode(benchmark::State& state, platform::AudioFileKind kind, const std::string& extension)
{
    const std::size_t frames = std::size_t(60 * kRate);
    const auto left = tone(frames, 440.0), right = tone(frames, 660.0);
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = scratchPath("encode." + extension);
        std::filesystem::remove(path);
        auto writer = platform::AudioFileWriter::create(path, kind, kRate, 2);
        state.ResumeTiming();
        if (!writer) {
            state.SkipWithError(writer.error().description().c_str());
            return;
        }
        for (std::size_t at = 0; at < frames; at += 4096) {
            const float* channels[2] = {left.data() + at, right.data() + at};
            (*writer)->write(channels, std::uint32_t(std::min<std::size_t>(4096, frames - at)));
        }
        (*writer)->finish();
        seconds += 60.0;
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.counters["x real time"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(Encode, Aac, platform::AudioFileKind::mpeg4Aac, "m4a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Ima4, platform::AudioFileKind::cafIma4, "caf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Wav, platform::AudioFileKind::wavPcm16, "wav")->Unit(benchmark::kMillisecond);

}  // namespace
