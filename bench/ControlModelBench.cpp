// The control model's cost per controller message: a deck key path set from its string, as the
// event processing hands it over (a continuous key, so the model's change is made each time,
// and a button release, the cheapest road), and a mixer key path.
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct ControlBenchModel {
    ControlBenchModel()
    {
        model->init();
        for (int number : {1, 2}) {
            model->turntableNumber(number)->song()->setDuration(200.0f);
            model->turntableNumber(number)->song()->setLoadingSuccess(true);
        }
        midi->midiTurntableNumber(1);   // nodes are made on first use, before the timing
        midi->mixer();
    }
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<QBMidiModel> midi = platform::make<QBMidiModel>(*model);
};

void DeckKeyPathSetFromString(benchmark::State& state, const char* keyPath, bool alternate)
{
    ControlBenchModel bench;
    const std::string path = keyPath;
    double value = 0.0;
    for (auto _ : state) {
        bench.midi->setControlValue(value, path);
        if (alternate) value = value == 0.0 ? 64.0 : 0.0;
    }
}

void DeckContinuousKey(benchmark::State& state) { DeckKeyPathSetFromString(state, "turntable1.gain", true); }
void DeckButtonRelease(benchmark::State& state) { DeckKeyPathSetFromString(state, "turntable1.playPause", false); }
void MixerContinuousKey(benchmark::State& state) { DeckKeyPathSetFromString(state, "mixer.lineVolume1", true); }

}  // namespace

BENCHMARK(DeckContinuousKey)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DeckButtonRelease)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(MixerContinuousKey)->Repetitions(9)->ReportAggregatesOnly(true);
