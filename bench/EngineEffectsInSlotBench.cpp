// Each effect as a deck plays it: every wrapper type and every engine preset class, switched on
// in a deck's effect container with the equaliser and the filter knob, the knob sweeping, at
// 44,100 Hz in blocks of 512 and of 128 frames. "xRealTime" is seconds of audio per second of CPU. Run one at a
// time, pinned: taskset -c 2 quib_bench --benchmark_filter=EngineEffectInSlot --benchmark_repetitions=5
#include "Classes/effects/FXRegistry.h"
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/SBPresetFX.h"
#include "Classes/effects/engine/SBQuibLib.h"
#include "bench/StereoSineBlocks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// A knob that sweeps up and down over about four seconds of 512-frame blocks.
float sweepingKnob(std::int64_t frames) {
    const auto phase = static_cast<float>((frames / 512) % 344) / 172.0f;
    return phase <= 1.0f ? phase : 2.0f - phase;
}

void runInSlot(benchmark::State& state, const std::string& type, std::uint32_t blockFrames) {
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    auto container = platform::make<QBFXContainer>(format, 4096);
    container->setFilter(QBFilter::filterWithFormat(format, 4096));
    container->setBpmValue(126.0f);
    container->setFx1Type(type);
    QBAbstractFX* fx = container->fx1();
    if (!fx) {
        state.SkipWithError((type + " could not be built").c_str());
        return;
    }
    fx->setEnabled(true);
    quibbench::StereoSineBlocks blocks(blockFrames);
    std::uint32_t actionFlags = 0, renderFlags = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        fx->setParameterValue(sweepingKnob(frames));
        frames += blockFrames;
        container->processBuffer(blocks.nextBlock(), blockFrames, &actionFlags, platform::RenderTime{}, &renderFlags);
        blocks.keep();
    }
    blocks.reportRealTimeFactor(state);
}

void registerInSlot(const std::string& type) {
    for (const std::uint32_t frames : {512u, 128u})
        benchmark::RegisterBenchmark(("BM_EngineEffectInSlot/" + type + "/" + std::to_string(frames)).c_str(),
                                     [type, frames](benchmark::State& state) { runInSlot(state, type, frames); });
}

[[maybe_unused]] const bool registered = [] {
    // Every wrapper of its own, then every preset class whose engine effect is built.
    for (const FXDescriptor& descriptor : FXRegistry::shared().descriptors())
        if (descriptor.family == FXFamily::wrapper) registerInSlot(std::string(descriptor.type));
    for (const SBPresetClass& c : SBPresetFX::presetClasses())
        if (SBQuibLib::createHostForFXIndex(static_cast<std::uint32_t>(c.fxIndex), 44100.0)) registerInSlot(c.className);
    return true;
}();

}  // namespace
