// The control model's cost per controller message: a deck key path set from its string, as the
// event processing hands it over (a continuous key, so the model's change is made each time,
// and a button release, the cheapest road), a mixer key path, a slicer pad pressed and released
// on a deck with a beat grid (a search of the grid each time) and an effect slot's parameter.
#include "Classes/decks/DeckTestBeats.h"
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
            qbtest::giveBeats(*model->turntableNumber(number)->song(), qbtest::evenBeats(0.0, 0.5, 400), 120.0);
            model->turntableNumber(number)->setIsPlaying(true);
        }
        midi->midiTurntableNumber(1);   // nodes are made on first use, before the timing
        midi->mixer();
    }
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<QBMidiModel> midi = platform::make<QBMidiModel>(*model);
};

// `keyPath` set from its string, alternating 0 and `other` when `other` is not 0.
void DeckKeyPathSetFromString(benchmark::State& state, const char* keyPath, double other)
{
    ControlBenchModel bench;
    const std::string path = keyPath;
    double value = 0.0;
    for (auto _ : state) {
        bench.midi->setControlValue(value, path);
        if (other != 0.0) value = value == 0.0 ? other : 0.0;
    }
}

void DeckContinuousKey(benchmark::State& state) { DeckKeyPathSetFromString(state, "turntable1.gain", 64.0); }
void DeckButtonRelease(benchmark::State& state) { DeckKeyPathSetFromString(state, "turntable1.playPause", 0.0); }
void MixerContinuousKey(benchmark::State& state) { DeckKeyPathSetFromString(state, "mixer.lineVolume1", 64.0); }
void DeckSlicerPad(benchmark::State& state) { DeckKeyPathSetFromString(state, "turntable1.slicer8Slice3", 127.0); }
void DeckEffectSlotParameter(benchmark::State& state) { DeckKeyPathSetFromString(state, "turntable1.fx1ParameterValue", 64.0); }

}  // namespace

BENCHMARK(DeckContinuousKey)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DeckButtonRelease)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(MixerContinuousKey)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DeckSlicerPad)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DeckEffectSlotParameter)->Repetitions(9)->ReportAggregatesOnly(true);
