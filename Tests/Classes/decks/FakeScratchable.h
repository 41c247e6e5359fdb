/*
 * Answers the deck interface from plain public fields and writes the controller's changes back
 * into those fields, so a test can both arrange a situation and read what was done to it. Nothing
 * here moves by itself: the heard position changes when a test changes it, and time passes when a
 * test advances the clock.
 */
#pragma once
#include "Classes/decks/ScratchableElement.h"
#include "Platform/Foundation/Object.h"

#include <atomic>

namespace qbtest {

/// A deck as the scratching controllers see it, with values the test sets and a record of
/// what the controller changed; and a clock the test moves.
class FakeScratchable final : public platform::Object, public ScratchableElement {
    QB_OBJECT(FakeScratchable)
public:
    double currentTime() override { return heard; }
    float currentAbsoluteAudioTime() override { return float(heard); }
    // Playing and speed are independent fields: with speed 1 and playing false this answers 0,
    // while currentScratchingSpeed still answers 1.
    float currentEndingSpeed() const override { return playing ? speed : 0.0f; }
    float currentScratchingSpeed() const noexcept override { return speed; }
    void setScratchingSpeed(float s) override { speed = s; }
    void setIsHandOnTurntable(bool h) override { hand = h; }
    bool isPlaying() const noexcept override { return playing; }
    bool reverse() const noexcept override { return reversed; }
    bool looping() const noexcept override { return loops; }
    void setReverse(bool r) override { reversed = r; }
    bool songLoaded() const noexcept override { return loaded; }
    void setScratchingRateDelegate(platform::Ref<platform::Object> d) override { delegate = std::move(d); }
    bool scratchAnimationMode() const noexcept override { return false; }
    float masterSpeed() const noexcept override { return speed; }
    bool preservesPitch() const noexcept override { return false; }
    bool deckSlip() const override { return slipSwitch; }
    void setSlipMode(bool s) override { slipMode = s; }

    /// The clock the controllers under test read.
    static double clock() noexcept { return s_now.load(); }
    static void setClock(double seconds) { s_now.store(seconds); }
    // Load and store are two separate steps, so only one thread may move the clock, though others
    // may read it meanwhile.
    static void advanceClock(double seconds) { s_now.store(s_now.load() + seconds); }

    // Starting at 10 s leaves room for backward moves and jumps before the position would fall
    // below 0.
    double heard = 10.0;
    float speed = 1.0f;
    bool playing = true;
    bool reversed = false;
    bool loops = false;
    bool loaded = true;
    bool slipSwitch = false;
    bool hand = false;
    bool slipMode = false;
    platform::Ref<platform::Object> delegate;

private:
    // Shared by every fake deck and not reset between tests, so a test must measure time as a
    // difference from its own start and not expect 1000.
    static inline std::atomic<double> s_now{1000.0};
};

inline const platform::ClassInfo& FakeScratchable::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FakeScratchable>("FakeScratchable", platform::Object::staticClassInfo());
    return info;
}

}  // namespace qbtest
