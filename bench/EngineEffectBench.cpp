// The one-knob engine as a deck plays it: "SBLowPassFilter" (preset "LowPassX1") switched on in
// a deck's effect container with the equaliser and the filter knob, the knob sweeping, over
// 512-frame stereo blocks at 44,100 Hz; the host alone on the same blocks; and loading the
// preset file into a host. "xRealTime" is seconds of audio per second of CPU.
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/SBAbstractFX.h"
#include "Classes/effects/SBPresetFX.h"
#include "Classes/effects/engine/KnobEngine.h"
#include "Classes/effects/engine/SBQuibLib.h"
#include "Platform/Foundation/Bundle.h"
#include "bench/StereoSineBlocks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::uint32_t kBlockFrames = 512;

// A knob that sweeps up and down over about four seconds of blocks.
float sweptKnob(std::int64_t block) {
    const auto phase = static_cast<float>(block % 344) / 172.0f;
    return phase <= 1.0f ? phase : 2.0f - phase;
}

void BM_EngineEffectInContainer(benchmark::State& state) {
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    auto container = platform::make<QBFXContainer>(format, 4096);
    container->setFilter(QBFilter::filterWithFormat(format, 4096));
    container->setBpmValue(126.0f);
    container->setFx1Type("SBLowPassFilter");
    QBAbstractFX* fx = container->fx1();
    if (!fx) {
        state.SkipWithError("SBLowPassFilter could not be built");
        return;
    }
    fx->setEnabled(true);
    quibbench::StereoSineBlocks blocks(kBlockFrames);
    std::uint32_t actionFlags = 0, renderFlags = 0;
    std::int64_t block = 0;
    for (auto _ : state) {
        fx->setParameterValue(sweptKnob(block++));
        container->processBuffer(blocks.nextBlock(), kBlockFrames, &actionFlags, platform::RenderTime{}, &renderFlags);
        blocks.keep();
    }
    blocks.reportRealTimeFactor(state);
}

void BM_EngineHost(benchmark::State& state) {
    auto host = SBQuibLib::createHostForFXIndex(0, 44100.0);
    const auto path = platform::Bundle::main().pathForResource("LowPassX1", "sbt", SBAbstractFX::kPresetFolder);
    if (!host || !path || host->loadPreset(path->c_str()) != 1) {
        state.SkipWithError("no host with LowPassX1");
        return;
    }
    host->setBPM(126.0);
    host->setEnabled(true);
    quibbench::StereoSineBlocks blocks(kBlockFrames);
    std::int64_t block = 0;
    for (auto _ : state) {
        host->setKnob(0.86f * sweptKnob(block++));
        platform::AudioBuffers& buffers = blocks.nextBlock();
        host->process(buffers.channel(0), buffers.channel(1), kBlockFrames, 0.0);
        blocks.keep();
    }
    blocks.reportRealTimeFactor(state);
}

void BM_LoadPreset(benchmark::State& state) {
    auto host = SBQuibLib::createHostForFXIndex(0, 44100.0);
    const auto path = platform::Bundle::main().pathForResource("LowPassX1", "sbt", SBAbstractFX::kPresetFolder);
    if (!host || !path) {
        state.SkipWithError("no host or no LowPassX1");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(host->loadPreset(path->c_str()));
}

// One engine effect by its FX index, with a bundled preset where it has one, switched on in a
// deck's effect container, the knob sweeping, over blocks of range(0) frames.
void BM_EngineEffectByIndex(benchmark::State& state, std::int32_t fxIndex, const char* preset) {
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    auto container = platform::make<QBFXContainer>(format, 4096);
    container->setFilter(QBFilter::filterWithFormat(format, 4096));
    container->setBpmValue(126.0f);
    auto fx = platform::make<SBAbstractFX>();
    const auto presetName = preset ? std::optional<std::string_view>(preset) : std::nullopt;
    if (!fx->initWithFXTypeAndPresetName(fxIndex, presetName, format, 4096)) {
        state.SkipWithError("the effect could not be built");
        return;
    }
    fx->setBpmValue(126.0f);
    fx->setEnabled(true);
    container->installEffect(fx, QBFXContainer::kFx1);
    const auto frames = static_cast<std::uint32_t>(state.range(0));
    quibbench::StereoSineBlocks blocks(frames);
    std::uint32_t actionFlags = 0, renderFlags = 0;
    std::int64_t block = 0;
    for (auto _ : state) {
        fx->setParameterValue(sweptKnob(block++ * frames / kBlockFrames));
        container->processBuffer(blocks.nextBlock(), frames, &actionFlags, platform::RenderTime{}, &renderFlags);
        blocks.keep();
    }
    blocks.reportRealTimeFactor(state);
}

}  // namespace

namespace {

// The engine's effects one by one, every FX index that builds, with the bundled preset of the
// first preset class that plays it (none when no class does), at 512 and 128 frames a block:
// BM_EngineEffectByIndex/<type name>/<frames>.
[[maybe_unused]] const bool registeredByIndex = [] {
    for (std::int32_t index = 0; index < 24; ++index) {
        if (!SBQuibLib::createHostForFXIndex(static_cast<std::uint32_t>(index), 44100.0)) continue;
        const char* preset = nullptr;
        for (const SBPresetClass& c : SBPresetFX::presetClasses())
            if (c.fxIndex == index && c.presetName) {
                preset = c.presetName;
                break;
            }
        std::string name = KnobEngine::typeName(SBQuibLib::typeIdForFXIndex(static_cast<std::uint32_t>(index)));
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        benchmark::RegisterBenchmark(("BM_EngineEffectByIndex/" + name).c_str(),
                                     [index, preset](benchmark::State& state) { BM_EngineEffectByIndex(state, index, preset); })
            ->Arg(512)
            ->Arg(128);
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_EngineEffectInContainer);
BENCHMARK(BM_EngineHost);
BENCHMARK(BM_LoadPreset);
