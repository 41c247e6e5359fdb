#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/WeakInterface.h"

class DJTVinylAnimator;
class QBTrack;
class Turntable;

/// What the vinyl fly-in tells the object that started it. Main thread.
class DJTVinylAnimatorDelegate {
public:
    virtual ~DJTVinylAnimatorDelegate() = default;
    virtual void vinylAnimationDidStop(DJTVinylAnimator& animator) = 0;
};

/// The fly-in of a record onto a deck while its track loads. Until the deck views draw it,
/// it cannot run, so it ends at once: `startAnimation` tells the delegate straight away, as
/// it does whenever the deck's views are missing. Main thread.
class DJTVinylAnimator : public platform::Object {
    QB_OBJECT(DJTVinylAnimator)
public:
    DJTVinylAnimator() = default;
    DJTVinylAnimator(platform::Ref<Turntable> turntable, platform::Ref<QBTrack> track,
                     platform::WeakInterface<DJTVinylAnimatorDelegate> delegate);
    ~DJTVinylAnimator() override;

    const platform::Ref<Turntable>& turntable() const noexcept { return _turntable; }
    const platform::Ref<QBTrack>& track() const noexcept { return _track; }
    void startAnimation();

private:
    platform::Ref<Turntable> _turntable;
    platform::Ref<QBTrack> _track;
    platform::WeakInterface<DJTVinylAnimatorDelegate> _delegate;
};
