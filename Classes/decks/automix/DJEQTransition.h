#pragma once
#include "Classes/decks/automix/DJTransition.h"

/// A crossfade that swaps the decks' equaliser bands one after the other: the bass in the first fifth of the run, then the mids, then the highs; the leaving deck's bands come back to where they stood when the run completes or is stopped. Chosen only by its class name.
/// Owned by the ramp controller; main thread.
class DJEQTransition : public DJTransition {
    QB_OBJECT(DJEQTransition)
public:
    explicit DJEQTransition(double seconds = 3.0) : DJTransition(seconds) {}

    void addCrossfadeLeftParametersToAnimation(DJAnimation& animation) override;
    void addCrossfadeRightParametersToAnimation(DJAnimation& animation) override;

private:
    void addSwap(DJAnimation& animation, std::int32_t direction);
};
