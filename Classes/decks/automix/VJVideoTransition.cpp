/*
 * Applies the three crossfade directions to the mixer's video crossfade, reached by key path from
 * the model root; each direction hook adds that one value to the animation it is given.
 */
#include "Classes/decks/automix/VJVideoTransition.h"

#include "Classes/core/DJAnimation.h"

namespace {

const platform::KeyPath kVideoCrossfade{"mixer.masterVideoCrossfade"};

}  // namespace

const platform::ClassInfo& VJVideoTransition::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VJVideoTransition>("VJVideoTransition", DJTransition::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VJVideoTransition);

float VJVideoTransition::currentCrossfadePosition()
{
    const auto root = model();
    // Without a model the position reads as 0.
    return root ? root->valueForKeyPath(kVideoCrossfade).toFloat() : 0.0f;
}

void VJVideoTransition::addVideo(DJAnimation& animation, std::int32_t direction)
{
    // Starting from the present position lets the sweep continue from where the video crossfade
    // stands instead of jumping.
    animation.addObject(model().get(), kVideoCrossfade, currentCrossfadePosition(), endValueForDirection(direction));
}

void VJVideoTransition::addCrossfadeLeftParametersToAnimation(DJAnimation& animation) { addVideo(animation, kLeft); }
void VJVideoTransition::addCrossfadeRightParametersToAnimation(DJAnimation& animation) { addVideo(animation, kRight); }
void VJVideoTransition::addCrossfadeMidParametersToAnimation(DJAnimation& animation) { addVideo(animation, kMid); }
