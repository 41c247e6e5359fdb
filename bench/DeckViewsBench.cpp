// Drawing one deck's GL views for one frame, as a layout of a 1280 × 800 point screen shows
// them: the detail strip (1280 × 120 points), the overview (1280 × 40) and the stereo meter
// (20 × 120), while the deck plays and its level moves, at scale 1 and 2; the budget is 4 ms of
// the main thread's time a deck (the median, one core, Mesa's software rasteriser, so that two
// decks fit a 60 Hz frame). And the cache's background drawing of a 5-minute track's overview
// (at most 50 ms on its queue), at the overview's size at scale 1 and 2.
//
// Run with LIBGL_ALWAYS_SOFTWARE=1 (the tests' rasteriser); with LP_NUM_THREADS=0 and taskset
// for one core.
#include "Support/SyntheticWaveform.h"
#include "Support/ScreenProfile.h"

#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformOverview.h"
#include "Classes/iOS/decks/QBWaveformOverviewDrawingUtilities.h"
#include "Classes/midi/QBMidiModel.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Image.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using platform::make;

/// A 5-minute track: a level that swells with the bars, a hue that wanders.
qbtest::SyntheticWaveform fiveMinutes()
{
    qbtest::SyntheticWaveform waveform{300.0};
    waveform.levelAt = [](double t) { return 0.3 + 0.6 * std::fabs(std::sin(t * 1.3)) * (0.6 + 0.4 * std::sin(t * 0.05)); };
    waveform.hueAt = [](double t) { return 0.5 + 0.45 * std::sin(t * 0.2); };
    return waveform;
}

/// Turns the main loop until the overview's background drawing has come back.
void awaitDrawing(QBWaveformOverview& overview)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (overview.isDrawingConcurrently() && std::chrono::steady_clock::now() < end)
        platform::RunLoop::main().runUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
}

void deckFrame(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(scale));
    const auto model = qbtest::DeckTestModel::withTwoDecks();
    Turntable& deck = *model->deck1;
    const auto position = make<qbtest::SetDeckPosition>();
    deck.setSongTrack(make<qbtest::DeckTestTrack>());
    deck.setAudioTimeDelegate(position.get());
    fiveMinutes().giveFinal(*deck.song());
    qbtest::giveBeats(*deck.song(), qbtest::evenBeats(0.2, 0.5, 600), 120.0, 0);
    deck.song()->setCuePoint(1, 61.0f);
    position->position = 60.0f;

    auto detail = make<DJWaveFormView>(platform::Rect{0, 0, 1280, 120});
    auto overview = make<DJWaveFormView>(platform::Rect{0, 130, 1280, 40});
    auto meter = make<DJTGLMeetering>(platform::Rect{0, 0, 20, 120});
    for (EAGLView* view : {static_cast<EAGLView*>(detail.get()), static_cast<EAGLView*>(overview.get()), static_cast<EAGLView*>(meter.get())})
        view->awakeFromNib();
    for (const auto& [view, type] : {std::pair{detail, 1}, std::pair{overview, 2}}) {
        view->setWaveformDataProvider(make<QBWaveformDataProvider>(deck, QBMidiModel::applicationMidiModel()));
        view->setTypeForTurntableNr(type, 1);
    }
    const auto frame = [&](int n) {
        position->position = 60.0f + float(n) / 60.0f;
        meter->setLeftValue(0.5f + 0.4f * std::sin(float(n) * 0.3f));
        meter->setRightValue(0.5f + 0.4f * std::cos(float(n) * 0.3f));
        detail->willDraw(nullptr);
        overview->willDraw(nullptr);
        detail->updateDrawing();
        overview->updateDrawing();
        meter->updateDrawing();
        detail->flush();
        overview->flush();
        meter->flush();
    };
    // Warm up: the textures, and the overview's cache drawn and taken over.
    frame(0);
    awaitDrawing(static_cast<QBWaveformOverview&>(*overview->waveformController()));
    frame(1);
    int n = 2;
    for (auto _ : state) frame(n++);
}
BENCHMARK(deckFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void overviewCacheDrawing(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    QBWaveformOverviewDrawingUtilities::createMasksIfNeededOnMainThread();
    const qbtest::SyntheticWaveform waveform = fiveMinutes();
    const QBWaveformThreaded::DrawingData data{{"waveSamplesInfo", platform::Value(waveform.finalWaveInfo())},
                                               {"waveColorsInfo", platform::Value(waveform.finalColorsInfo())}};
    const platform::Size size{1280.0 * scale, 40.0 * scale};
    for (auto _ : state) {
        bool needsMoreData = false;
        benchmark::DoNotOptimize(QBWaveformOverview::newWaveformImageForSize(size, {0.0, 300.0}, 1.0f, data, needsMoreData));
    }
}
BENCHMARK(overviewCacheDrawing)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
