// One deck's effect container as the render thread pulls it: the equaliser, the deck filter knob
// and one switched-on slot effect (or none), over 512-frame stereo blocks at 44,100 Hz.
// "xRealTime" is seconds of audio per second of CPU.
#include "Classes/effects/QBFXContainer.h"
#include "bench/StereoSineBlocks.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr std::uint32_t kBlockFrames = 512;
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

    quibbench::StereoSineBlocks blocks(kBlockFrames);
    std::uint32_t actionFlags = 0;
    std::uint32_t renderFlags = 0;
    for (auto _ : state) {
        container->processBuffer(blocks.nextBlock(), kBlockFrames, &actionFlags, platform::RenderTime{}, &renderFlags);
        blocks.keep();
    }
    blocks.reportRealTimeFactor(state);
}

}  // namespace

BENCHMARK(BM_FXContainerBlock)->DenseRange(0, 5);
