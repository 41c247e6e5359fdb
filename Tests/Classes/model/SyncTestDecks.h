#pragma once
#include "Classes/core/Mixer.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableAudioTimeDelegate.h"
#include "Classes/model/DJModel.h"
#include "../decks/DeckTestBeats.h"
#include "../decks/DeckTestTrack.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <map>
#include <memory>

namespace qbtest {

/// The audio side of both decks as the tests move it: each deck's playing position, seconds.
class DeckPositions : public platform::Object, public TurntableAudioTimeDelegate {
public:
    float currentAbsoluteTimeForTurntable(Turntable& deck) override { return position[deck.turntableNumber()]; }
    float currentSlipModeTimeForTurntable(Turntable& deck) override { return position[deck.turntableNumber()]; }
    bool isSlippingOnTurntable(Turntable&) override { return false; }
    float currentAudioRateForTurntable(Turntable&) override { return 1.0f; }
    void fillArrayForTurntable(Turntable&, float*, std::uint32_t, bool, bool) override {}
    std::map<std::int32_t, float> position;
};

/// A model with two decks that hold songs with even beat grids, a manual clock on the main
/// loop, and positions the test sets.
class SyncTestDecks {
public:
    SyncTestDecks()
    {
        model->init();
        for (const platform::Ref<Turntable>& deck : {model->turntable1(), model->turntable2()})
            deck->setAudioTimeDelegate(positions.get());
    }
    ~SyncTestDecks()
    {
        for (const platform::Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) {
            deck->stopSpinningAnimation();
            deck->setIsPlaying(false);
        }
    }

    Turntable& deck(std::int32_t number) { return *model->turntableNumber(number); }
    /// Loads a 300-second track on the deck with beats at `bpm` from `firstBeat`.
    void load(std::int32_t number, double bpm, double firstBeat = 0.0, const char* name = nullptr)
    {
        auto track = platform::make<DeckTestTrack>();
        const platform::Value title(name ? name : (number == 1 ? "one" : "two"));
        track->setAttribute("Name", title);
        track->setAttribute("Persistent ID", title);
        Turntable& d = deck(number);
        d.setSongTrack(track);
        d.song()->setDuration(300.0f);
        d.song()->setLoadingSuccess(true);
        const double spacing = 60.0 / bpm;
        giveBeats(*d.song(), evenBeats(firstBeat, spacing, static_cast<std::size_t>(300.0 / spacing)), bpm);
    }
    void play(std::int32_t number) { deck(number).setIsPlaying(true); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver{platform::RunLoop::main(), clock};
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<DeckPositions> positions = platform::make<DeckPositions>();
};

}  // namespace qbtest
