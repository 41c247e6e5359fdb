#pragma once
#include "Classes/decks/TurntableOwner.h"

#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>

class Mixer;
class Turntable;

/// The model root as the controllers of the decks see it (sync, automix, the queue, the
/// history): the decks, the mixer and what the root derives from them, beside what a deck asks
/// of its owner. Adopted by the model root, which the controllers hold weakly; they observe its
/// designed key paths through the pinned object. Main thread.
class MixingModel : public TurntableOwner {
public:
    /// The process's model root, for the controllers the object factory makes; null until the
    /// root's library has loaded.
    static platform::WeakInterface<MixingModel> shared();
    /// Sets how `shared` finds the root, made on first use; the root's source calls it while
    /// the library loads. Answers true, so that it can initialise a static.
    static bool provideShared(platform::WeakInterface<MixingModel> (*root)()) noexcept;

    virtual platform::Ref<Turntable> turntable1() const = 0;
    virtual platform::Ref<Turntable> turntable2() const = 0;
    /// Deck 1 or 2; null for any other number.
    virtual platform::Ref<Turntable> turntableNumber(std::int32_t number) const = 0;
    /// The decks the view shows, as values of decks.
    virtual platform::ValueArray visibleTurntables() const = 0;
    virtual platform::Ref<Mixer> mixer() const = 0;
    /// The deck the user made the sync master, or null.
    virtual platform::Ref<Turntable> masterSyncTurntable() const = 0;
    /// The master deck by the root's rules, never `excluded`; null when none qualifies.
    virtual platform::Ref<Turntable> masterTurntableExcluding(const Turntable* excluded) const = 0;
    /// Deck 2 for deck 1, deck 1 for anything else.
    virtual platform::Ref<Turntable> otherTurntableTo(const Turntable* deck) const = 0;
    /// The deck that the lock screen, remote commands and quick actions act on.
    virtual platform::Ref<Turntable> activeTurntable() const = 0;
    /// Some deck is loaded and every loaded deck is in sync mode.
    virtual bool isInSyncMode() const = 0;
    /// The deck plays and is heard.
    virtual bool isTurntableAudible(const Turntable* deck) const = 0;
    /// The mixer's audible volume for the deck's channel; 0 for a null deck.
    virtual float mixerValueForTurntable(const Turntable* deck) const = 0;
    virtual void setAutomix(bool automix) = 0;
    virtual void setActiveTurntableExternalMixerMode(platform::Ref<Turntable> deck) = 0;
};
