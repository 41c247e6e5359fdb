// Drawing a DJ screen: a full redraw of the 200-view root at scale 1 (the budget is 8 ms, the
// median on one core) and at scale 2, an idle frame, and a frame after one slider moved.
#include "BenchGuiApplication.h"
#include "Support/DJScreenScene.h"

#include "Classes/iOS/kit/DJTSlider.h"

#include <benchmark/benchmark.h>

namespace {

void fullRedraw(benchmark::State& state)
{
    benchGuiApplication();
    qbtest::DJScreenScene scene(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        scene.window->setNeedsFullRedraw();
        benchmark::DoNotOptimize(scene.window->drawFrame());
    }
    state.counters["layers"] = static_cast<double>(scene.window->statistics().layersDrawn) /
                               static_cast<double>(scene.window->statistics().framesDrawn);
}
BENCHMARK(fullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void idleFrame(benchmark::State& state)
{
    benchGuiApplication();
    qbtest::DJScreenScene scene(1.0);
    for (auto _ : state) benchmark::DoNotOptimize(scene.window->drawFrame());
}
BENCHMARK(idleFrame)->Unit(benchmark::kMicrosecond);

void oneSliderMoved(benchmark::State& state)
{
    benchGuiApplication();
    qbtest::DJScreenScene scene(1.0);
    DJTSlider& slider = *scene.sliders.front();
    float value = 0.0f;
    for (auto _ : state) {
        value = value > 0.9f ? 0.0f : value + 0.01f;
        slider.setValue(value);
        benchmark::DoNotOptimize(scene.window->drawFrame());
    }
}
BENCHMARK(oneSliderMoved)->Unit(benchmark::kMicrosecond);

}  // namespace
