// The beat search that sync, the waveforms and the controller actions ask on every timer
// fire and redraw: an evenly spaced grid of 2,000 beats, asked about times spread over it.
#include "Classes/decks/QBSyncUtilities.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void beatSearchOnEvenGrid(benchmark::State& state)
{
    std::vector<double> beats;
    for (int i = 0; i < 2000; ++i) beats.push_back(0.12 + i * (60.0 / 128.0));
    const QBSyncUtilities::TimeList grid(beats);
    const auto flag = static_cast<QBSyncUtilities::Flag>(state.range(0));
    const double span = beats.back() + 1.0;
    double time = 0.0;
    for (auto _ : state) {
        time += 7.31;
        if (time > span) time -= span;
        benchmark::DoNotOptimize(QBSyncUtilities::nearestTimeInArray(grid, flag, time));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(beatSearchOnEvenGrid)->DenseRange(0, 4);

}  // namespace
