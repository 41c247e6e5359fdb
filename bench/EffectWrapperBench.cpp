// One deck's wrapped stages as the container will run them: the equaliser, the deck filter knob
// and one switched-on slot effect, over 512-frame stereo blocks at 44,100 Hz. "xRealTime" is
// seconds of audio per second of CPU.
#include "Classes/effects/QB3BandEQ.h"
#include "Classes/effects/QBAbstractFX.h"
#include "Classes/effects/QBFilter.h"
#include "bench/StereoSineBlocks.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr double kSampleRateHz = quibbench::StereoSineBlocks::kSampleRateHz;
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

    quibbench::StereoSineBlocks blocks(kBlockFrames);
    std::uint32_t flags = 0;
    for (auto _ : state) {
        platform::AudioBuffers& buffers = blocks.nextBlock();
        eq.process(buffers.channel(0), buffers.channel(1), kBlockFrames);
        filter->processBuffer(buffers, kBlockFrames, &flags, platform::RenderTime{}, &flags);
        effect->processBuffer(buffers, kBlockFrames, &flags, platform::RenderTime{}, &flags);
        blocks.keep();
    }
    blocks.reportRealTimeFactor(state);
}

}  // namespace

BENCHMARK(BM_EqualiserFilterAndEffect)->DenseRange(0, 4);
