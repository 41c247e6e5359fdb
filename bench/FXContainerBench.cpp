// One deck's effect container as the render thread pulls it: the equaliser, the deck filter knob
// and one switched-on slot effect (or none), over 512-frame stereo blocks at 44,100 Hz.
// "xRealTime" is seconds of audio per second of CPU.
#include "Classes/effects/QBFXContainer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kSampleRateHz = 44100.0;
constexpr std::uint32_t kBlockFrames = 512;
constexpr std::size_t kSourceBlocks = 86;  // about a second, so nothing settles into silence
const char* const kTypes[] = {"BCDelay", "BCFlanger", "BCPhaser", "SVTempoGate", "SVSampleRateReducer", nullptr};

void BM_FXContainerBlock(benchmark::State& state) {
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    auto container = platform::make<QBFXContainer>(format, 4096);
    container->setFilter(QBFilter::filterWithFormat(format, 4096));
    container->filter()->setParameterValue(0.35f);
    container->eq().setLowGain(-6.0f);
    container->eq().setCenterGain(3.0f);
    container->eq().setHighGain(-12.0f);
    container->setBpmValue(126.0f);
    const char* type = kTypes[state.range(0)];
    if (type != nullptr) {
        container->setFx1Type(type);
        container->fx1()->setParameterValue(0.4f);
        container->fx1()->setWetDryValue(0.8f);
        container->fx1()->setEnabled(true);
    }
    state.SetLabel(type != nullptr ? type : "no effect");

    std::vector<float> source(kBlockFrames * kSourceBlocks);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = 0.4f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 220.0 * static_cast<double>(i) / kSampleRateHz));
    std::vector<float> left(kBlockFrames);
    std::vector<float> right(kBlockFrames);
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    buffers[0] = {1, kBlockFrames * 4, left.data()};
    buffers[1] = {1, kBlockFrames * 4, right.data()};
    std::uint32_t actionFlags = 0;
    std::uint32_t renderFlags = 0;
    std::size_t block = 0;
    for (auto _ : state) {
        const float* from = source.data() + (block++ % kSourceBlocks) * kBlockFrames;
        std::copy(from, from + kBlockFrames, left.begin());
        std::copy(from, from + kBlockFrames, right.begin());
        container->processBuffer(buffers, kBlockFrames, &actionFlags, platform::RenderTime{}, &renderFlags);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlockFrames / kSampleRateHz,
                                                     benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FXContainerBlock)->DenseRange(0, 5);
