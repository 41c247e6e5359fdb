// One deck's effect chain as the container runs it: the three-band equaliser, then one effect,
// over 512-frame stereo blocks at 44,100 Hz. "xRealTime" is seconds of audio per second of CPU.
#include "Classes/effects/QB3BandEQ.h"
#include "Classes/dsp/AllPassPhaser.h"
#include "Classes/dsp/FeedbackEcho.h"
#include "Classes/dsp/ModulatedDelayFlanger.h"
#include "Classes/dsp/ResonantFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr double kSampleRateHz = 44100.0;
// About 11.6 ms of audio at the rate above. The source length in runChain must stay a multiple of
// this.
constexpr std::uint32_t kBlockFrames = 512;

// The caller configures and prepares the effect first; only the equaliser is prepared here. Both
// keep their state from block to block, as in continuous playback, and their setup stays outside
// the timing.
template <class Effect>
void runChain(benchmark::State& state, Effect& effect) {
    QB3BandEQ eq;
    eq.setLowGain(-6.0f);
    eq.setCenterGain(3.0f);
    eq.setHighGain(-12.0f);
    eq.prepare(kSampleRateHz);
    // A second of a tone, cycled block by block, so nothing settles into silence or denormals.
    std::vector<float> source(kBlockFrames * 86);
    // A step of 0.0627 radians per frame is about 440 Hz at 44,100 Hz. The 86 blocks make 44,032
    // frames, just under a second.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = 0.25f * std::sin(0.0627f * static_cast<float>(i));
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    std::size_t offset = 0;
    for (auto _ : state) {
        // Both processors work in place, so each block is copied afresh; otherwise the previous
        // output would be processed again. The copies are part of the measured time.
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(offset), kBlockFrames, left.begin());
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(offset), kBlockFrames, right.begin());
        // Wraps exactly: after the last block at 43,520 the sum is 44,032, which gives 0, so a
        // copy never runs past the end.
        offset = (offset + kBlockFrames) % source.size();
        eq.process(left.data(), right.data(), kBlockFrames);
        effect.process(left.data(), right.data(), kBlockFrames);
        // Makes the results count as used, so the compiler cannot drop the processing.
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    // For example, 1,000 blocks are about 11.6 seconds of audio; done in 0.01 seconds of CPU time
    // they give roughly 1,161.
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlockFrames / kSampleRateHz,
                                                     benchmark::Counter::kIsRate);
}

void BM_EqualiserAndLowPass(benchmark::State& state) {
    ResonantFilter filter(ResonantFilter::Response::lowPass);
    filter.setFrequencyHz(2762.5f);
    filter.setBoostDb(10.0f);
    filter.prepare(kSampleRateHz);
    runChain(state, filter);
}

void BM_EqualiserAndEcho(benchmark::State& state) {
    FeedbackEcho echo(1000.0f);
    echo.setGainDb(-2.0f);
    echo.setDelayMs(130.0f);
    echo.setFeedbackPercent(60.0f);
    echo.prepare(kSampleRateHz);
    runChain(state, echo);
}

void BM_EqualiserAndFlanger(benchmark::State& state) {
    ModulatedDelayFlanger flanger;
    flanger.setGainDb(-2.5f);
    flanger.setDryPercent(60.0f);
    flanger.setFeedforwardPercent(70.0f);
    flanger.setFeedbackPercent(85.0f);
    flanger.setDepthPercent(60.0f);
    flanger.setRateHz(0.2f);
    flanger.setShape(ModulatedDelayFlanger::Shape::triangle);
    flanger.prepare(kSampleRateHz);
    runChain(state, flanger);
}

void BM_EqualiserAndPhaser(benchmark::State& state) {
    AllPassPhaser phaser;
    phaser.setWetPercent(-40.0f);
    phaser.setFeedbackPercent(-85.0f);
    // The stage count comes from the Arg values at the registration.
    phaser.setStages(static_cast<int>(state.range(0)));
    phaser.setDepthPercent(60.0f);
    phaser.setRateHz(0.2f);
    phaser.setShape(AllPassPhaser::Shape::triangle);
    phaser.prepare(kSampleRateHz);
    runChain(state, phaser);
}

}  // namespace

BENCHMARK(BM_EqualiserAndLowPass);
BENCHMARK(BM_EqualiserAndEcho);
BENCHMARK(BM_EqualiserAndFlanger);
// Two runs, with 3 and 23 stages; the gap between their times is the cost of 20 more stages.
BENCHMARK(BM_EqualiserAndPhaser)->Arg(3)->Arg(23);
