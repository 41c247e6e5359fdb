#pragma once
#include "Classes/decks/automix/DJTransition.h"

/// A crossfade that spins the leaving deck backwards to a stop, with a progress that starts slowly (p³).
/// Owned by the ramp controller; main thread.
class DJBackspinTransition : public DJTransition {
    QB_OBJECT(DJBackspinTransition)
public:
    explicit DJBackspinTransition(double seconds = 3.0) : DJTransition(seconds) {}

    void crossfade(std::int32_t direction) override;
    void transitionDidStop(std::int32_t direction) override;
    float animationValueForProgress(QBAnimation& animation, float progress) override;
};
