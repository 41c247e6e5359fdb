#include "Classes/iOS/decks/DJTVinylAnimator.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/Turntable.h"

const platform::ClassInfo& DJTVinylAnimator::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTVinylAnimator>("DJTVinylAnimator", Object::staticClassInfo());
    return info;
}

DJTVinylAnimator::DJTVinylAnimator(platform::Ref<Turntable> turntable, platform::Ref<QBTrack> track,
                                   platform::WeakInterface<DJTVinylAnimatorDelegate> delegate)
    : _turntable(std::move(turntable)), _track(std::move(track)), _delegate(std::move(delegate))
{
}

DJTVinylAnimator::~DJTVinylAnimator() = default;

void DJTVinylAnimator::startAnimation()
{
    const platform::Ref<DJTVinylAnimator> keep(this);
    if (const auto delegate = _delegate.lock()) delegate->vinylAnimationDidStop(*this);
}
