/*
 * Puts a deck's optional effect into a full echo while the deck ramps to a stop, either within a
 * crossfade or as an action of its own. A crossfade starts the base run first, applies the echo
 * without a timer and switches it off when the run ends or is stopped. The separate action can arm
 * a one-shot timer instead. The timers sit in one static table indexed by deck number and shared
 * by all instances.
 */
#include "Classes/decks/automix/DJEchoTransition.h"

#include "Classes/decks/Turntable.h"
#include "Classes/effects/FX.h"

#include "Platform/Foundation/Timer.h"

#include <chrono>

namespace {

constexpr float kEchoParameter = 0.25f;
constexpr float kEchoWetDry = 1.0f;
constexpr float kEchoStopSeconds = 0.5f;

// Guards the five-slot timer table: 0 to 4 pass, while -1 and 5 are refused before any indexing.
bool validNumber(std::int32_t number) { return number >= 0 && number < 5; }

}  // namespace

const platform::ClassInfo& DJEchoTransition::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJEchoTransition>("DJEchoTransition", DJTransition::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJEchoTransition);

std::array<std::shared_ptr<platform::Timer>, 5>& DJEchoTransition::switchOffTimers()
{
    static std::array<std::shared_ptr<platform::Timer>, 5> timers;
    return timers;
}

bool DJEchoTransition::hasPendingSwitchOff(std::int32_t number)
{
    return validNumber(number) && switchOffTimers()[number] && switchOffTimers()[number]->isValid();
}

void DJEchoTransition::applyEchoTransitionFxOnTurntable(Turntable& deck, bool shouldDisableWhenDone)
{
    const std::int32_t number = deck.turntableNumber();
    if (!validNumber(number)) return;
    // Each deck has its own switch-off, so a second echo never leaves the first one on.
    auto& timer = switchOffTimers()[number];
    // The old timer goes even when no new one will be armed; otherwise it would cut off the echo
    // started below.
    if (timer) timer->invalidate();
    timer.reset();
    if (const platform::Ref<FX> echo = deck.optionalFx()) {
        echo->setType("BCDelay");
        echo->setParameterValue(kEchoParameter);
        echo->setWetDryValue(kEchoWetDry);
        echo->setEnabled(true);
    }
    deck.setIsPlayingRamped(false, kEchoStopSeconds);
    if (!shouldDisableWhenDone) return;
    // The callback receives the deck from the timer and captures only its number. It clears the
    // slot even if the deck has no effect by then, so nothing stays pending.
    timer = platform::Timer::schedule(
        std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kSwitchOffDelay)), platform::Repeats::no,
        platform::Timer::targeted<Turntable>(deck, [number](Turntable& target, platform::Timer&) {
            if (const platform::Ref<FX> echo = target.optionalFx()) echo->setEnabled(false);
            switchOffTimers()[number].reset();
        }));
}

void DJEchoTransition::crossfade(std::int32_t direction)
{
    DJTransition::crossfade(direction);
    const auto leaving = leavingTurntable(direction);
    if (leaving && !isLeavingSongProtected(direction)) applyEchoTransitionFxOnTurntable(*leaving, false);
}

void DJEchoTransition::switchOffEcho(std::int32_t direction)
{
    const auto leaving = leavingTurntable(direction);
    if (!leaving || isLeavingSongProtected(direction)) return;
    if (const platform::Ref<FX> echo = leaving->optionalFx()) echo->setEnabled(false);
}

// Squaring holds back the first half: 0.5 gives 0.25.
float DJEchoTransition::animationValueForProgress(QBAnimation&, float progress) { return progress * progress; }
