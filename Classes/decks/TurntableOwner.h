#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

class Turntable;

/// What a deck asks of the model that owns it: whether audio is set up, the run-time flags of
/// the model's user info, the other decks and the view mode its view follows. Adopted by the model root, which a deck holds
/// weakly. Main thread.
class TurntableOwner {
public:
    virtual ~TurntableOwner() = default;

    /// Whether the audio side has been set up and binds the decks.
    virtual bool audioSetupInitialized() const = 0;
    /// The run-time flag `key` of the model's user info ("DJModelBlockReset", …).
    virtual bool userInfoFlag(const std::string& key) const = 0;
    /// Every deck but `deck`, in deck order.
    virtual std::vector<platform::Ref<Turntable>> otherTurntablesTo(const Turntable& deck) const = 0;
    /// The master deck chosen for `deck`, never `deck` itself; null when there is none.
    virtual platform::Ref<Turntable> masterTurntable(const Turntable& deck) const = 0;
    /// The view mode of the model's view, which the deck's view follows; 1 for an owner
    /// without a view.
    virtual std::uint64_t viewMode() const { return 1; }
    /// Whether automix plays the decks (a load then never starts playback itself); false for
    /// an owner without automix.
    virtual bool automix() const { return false; }
};
