/*
 * Adds deck speed ramps to the base crossfade: the leaving deck slows to a stop unless its song is
 * protected.
 */
#include "Classes/decks/automix/DJSlowDownTransition.h"

#include "Classes/decks/Turntable.h"

const platform::ClassInfo& DJSlowDownTransition::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJSlowDownTransition>("DJSlowDownTransition", DJTransition::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJSlowDownTransition);

void DJSlowDownTransition::crossfade(std::int32_t direction)
{
    DJTransition::crossfade(direction);
    const auto leaving = leavingTurntable(direction);
    // A ramp to the middle has no leaving deck, so only the crossfader moves.
    if (!leaving) return;
    // The full configured time, even when the crossfader has less way to go.
    const auto seconds = static_cast<float>(crossfadeDuration());
    if (!isLeavingSongProtected(direction)) leaving->setIsPlayingRamped(false, seconds);
    if (const auto incoming = incomingTurntable(direction); incoming && incoming->scratchingMode())
        incoming->setIsPlayingRamped(true, seconds);
}
