#pragma once
#include "Classes/decks/automix/DJTransition.h"

/// A crossfade that brakes the leaving deck to a standstill over the crossfade's time and brings an incoming deck that is held in scratching mode up to speed over the same time.
/// Owned by the ramp controller; main thread.
class DJSlowDownTransition : public DJTransition {
    QB_OBJECT(DJSlowDownTransition)
public:
    explicit DJSlowDownTransition(double seconds = 3.0) : DJTransition(seconds) {}

    void crossfade(std::int32_t direction) override;
};
