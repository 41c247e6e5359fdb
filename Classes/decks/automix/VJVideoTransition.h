#pragma once
#include "Classes/decks/automix/DJTransition.h"

/// The video crossfader's transition: moves "mixer.masterVideoCrossfade" instead of the audio crossfader, to the audio crossfader's ends or middle; never syncs.
/// Owned by the ramp controller; main thread.
class VJVideoTransition : public DJTransition {
    QB_OBJECT(VJVideoTransition)
public:
    explicit VJVideoTransition(double seconds = 3.0) : DJTransition(seconds) {}

    void addCrossfadeLeftParametersToAnimation(DJAnimation& animation) override;
    void addCrossfadeRightParametersToAnimation(DJAnimation& animation) override;
    void addCrossfadeMidParametersToAnimation(DJAnimation& animation) override;
    float currentCrossfadePosition() override;
    void setShouldAutoSyncOnTransition(bool) override { DJTransition::setShouldAutoSyncOnTransition(false); }

private:
    void addVideo(DJAnimation& animation, std::int32_t direction);
};
