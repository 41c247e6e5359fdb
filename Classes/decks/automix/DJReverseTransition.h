#pragma once
#include "Classes/decks/automix/DJTransition.h"

/// A crossfade that plays the leaving deck backwards, ever faster (from minus its tempo to −6), along p².
/// Owned by the ramp controller; main thread.
class DJReverseTransition : public DJTransition {
    QB_OBJECT(DJReverseTransition)
public:
    explicit DJReverseTransition(double seconds = 3.0) : DJTransition(seconds) {}

    static constexpr float kFinalSpeed = -6.0f;

    void crossfade(std::int32_t direction) override;
    void addCrossfadeLeftParametersToAnimation(DJAnimation& animation) override;
    void addCrossfadeRightParametersToAnimation(DJAnimation& animation) override;
    void transitionDidEnd(std::int32_t direction) override { leaveScratching(direction); }
    void transitionDidStop(std::int32_t direction) override { leaveScratching(direction); }
    float animationValueForProgress(QBAnimation& animation, float progress) override;

private:
    void addReverse(DJAnimation& animation, std::int32_t direction);
    void leaveScratching(std::int32_t direction);
};
