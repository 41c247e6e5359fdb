/*
 * Reverses the leaving deck during a crossfade by putting it into scratching mode and animating
 * its temporary speed. The mode is set before the base crossfade starts, the speed ramp is added
 * to the animation ahead of the base parameters, and `leaveScratching` ends the mode. A missing
 * deck or a protected leaving song skips all three steps, which leaves the plain crossfade.
 */
#include "Classes/decks/automix/DJReverseTransition.h"

#include "Classes/core/DJAnimation.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/Log.h"

const platform::ClassInfo& DJReverseTransition::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJReverseTransition>("DJReverseTransition", DJTransition::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJReverseTransition);

void DJReverseTransition::crossfade(std::int32_t direction)
{
    const auto leaving = leavingTurntable(direction);
    if (leaving && !isLeavingSongProtected(direction)) leaving->setScratchingMode(true);
    DJTransition::crossfade(direction);
}

void DJReverseTransition::addReverse(DJAnimation& animation, std::int32_t direction)
{
    const auto leaving = leavingTurntable(direction);
    if (!leaving || isLeavingSongProtected(direction)) return;
    const std::string prefix = platform::format("turntable%d", leaving->turntableNumber());
    const float tempo = leaving->masterSpeed();
    // The ramp starts at the negated master speed, so a deck at 1.05 begins at -1.05 and moves
    // from there to `kFinalSpeed`.
    animation.addObject(model().get(), platform::KeyPath(prefix + ".temporarySpeed"), -tempo, kFinalSpeed);
}

void DJReverseTransition::addCrossfadeLeftParametersToAnimation(DJAnimation& animation)
{
    addReverse(animation, kLeft);
    DJTransition::addCrossfadeLeftParametersToAnimation(animation);
}

void DJReverseTransition::addCrossfadeRightParametersToAnimation(DJAnimation& animation)
{
    addReverse(animation, kRight);
    DJTransition::addCrossfadeRightParametersToAnimation(animation);
}

void DJReverseTransition::leaveScratching(std::int32_t direction)
{
    const auto leaving = leavingTurntable(direction);
    if (leaving && !isLeavingSongProtected(direction)) leaving->setScratchingMode(false);
}

// Squared for a gentle start: 0.5 gives 0.25.
float DJReverseTransition::animationValueForProgress(QBAnimation&, float progress) { return progress * progress; }
