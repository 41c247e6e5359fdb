// One deck's wrapped stages as the container will run them: the equaliser, the deck filter knob
// and one switched-on slot effect, over 512-frame stereo blocks at 44,100 Hz. "xRealTime" is
// seconds of audio per second of CPU.
#include "Classes/audio/QB3BandEQ.h"
#include "Classes/effects/QBAbstractFX.h"
#include "Classes/effects/QBFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kSampleRateHz = 44100.0;
constexpr std::uint32_t kBlockFrames = 512;
const char* const kTypes[] = {"BCDelay", "BCFlanger", "BCPhaser", "SVTempoGate", "SVSampleRateReducer"};

void BM_EqualiserFilterAndEffect(benchmark::State& state) {
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    QB3BandEQ eq;
    eq.setLowGain(-6.0f);
    eq.prepare(kSampleRateHz);
    auto filter = QBFilter::filterWithFormat(format, 4096);
    filter->setParameterValue(0.35f);
    auto effect = QBAbstractFX::effectWithType(kTypes[state.range(0)], format, 4096);
    effect->setBpmValue(126.0f);
    effect->setParameterValue(0.4f);
    effect->setWetDryValue(0.8f);
    effect->setEnabled(true);
    state.SetLabel(kTypes[state.range(0)]);

    std::vector<float> source(kBlockFrames * 86);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = 0.4f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 220.0 * static_cast<double>(i) / kSampleRateHz));
    std::vector<float> left(kBlockFrames);
    std::vector<float> right(kBlockFrames);
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    buffers[0] = {1, kBlockFrames * 4, left.data()};
    buffers[1] = {1, kBlockFrames * 4, right.data()};
    std::uint32_t flags = 0;
    std::size_t block = 0;
    for (auto _ : state) {
        const float* from = source.data() + (block++ % 86) * kBlockFrames;
        std::copy(from, from + kBlockFrames, left.begin());
        std::copy(from, from + kBlockFrames, right.begin());
        eq.process(left.data(), right.data(), kBlockFrames);
        filter->processBuffer(buffers, kBlockFrames, &flags, platform::RenderTime{}, &flags);
        effect->processBuffer(buffers, kBlockFrames, &flags, platform::RenderTime{}, &flags);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlockFrames / kSampleRateHz,
                                                     benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EqualiserFilterAndEffect)->DenseRange(0, 4);
