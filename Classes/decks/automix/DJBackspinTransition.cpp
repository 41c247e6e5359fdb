/*
 * Adds a backwards spin of the leaving deck to the plain crossfade, starting it before the base
 * run and ending it when the run is stopped. A deck whose leaving song is protected is left alone
 * in both places.
 */
#include "Classes/decks/automix/DJBackspinTransition.h"

#include "Classes/decks/Turntable.h"

const platform::ClassInfo& DJBackspinTransition::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJBackspinTransition>("DJBackspinTransition", DJTransition::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJBackspinTransition);

void DJBackspinTransition::crossfade(std::int32_t direction)
{
    const auto leaving = leavingTurntable(direction);
    if (leaving && !isLeavingSongProtected(direction)) leaving->spinInDirectionReverse(true, true);
    DJTransition::crossfade(direction);
}

void DJBackspinTransition::transitionDidStop(std::int32_t direction)
{
    const auto leaving = leavingTurntable(direction);
    if (leaving && !isLeavingSongProtected(direction)) leaving->stopSpinningAnimation();
}

// Cubing keeps both ends in place and holds back the middle: 0.5 gives 0.125.
float DJBackspinTransition::animationValueForProgress(QBAnimation&, float progress) { return progress * progress * progress; }
