#pragma once
#include "Classes/decks/automix/DJTransition.h"

#include <array>
#include <memory>

namespace platform {
class Timer;
}

/// A crossfade that sends the leaving deck into an echo as it stops (p² progress); the echo
/// goes off when the run ends or is stopped. The echo itself is also the controller's echo
/// action, which switches it off 3 s later. Owned by the ramp controller; main thread.
class DJEchoTransition : public DJTransition {
    QB_OBJECT(DJEchoTransition)
public:
    /// Seconds after which the controller's echo switches itself off.
    static constexpr double kSwitchOffDelay = 3.0;

    explicit DJEchoTransition(double seconds = 3.0) : DJTransition(seconds) {}

    /// Puts the deck's extra effect slot into a full echo and stops the deck over 0.5 s; with
    /// `shouldDisableWhenDone` the echo goes off 3 s later. A new echo on a deck replaces that
    /// deck's pending switch-off only.
    static void applyEchoTransitionFxOnTurntable(Turntable& deck, bool shouldDisableWhenDone);
    /// Whether a switch-off is pending for deck `number`.
    static bool hasPendingSwitchOff(std::int32_t number);

    void crossfade(std::int32_t direction) override;
    void transitionDidEnd(std::int32_t direction) override { switchOffEcho(direction); }
    void transitionDidStop(std::int32_t direction) override { switchOffEcho(direction); }
    float animationValueForProgress(QBAnimation& animation, float progress) override;

private:
    void switchOffEcho(std::int32_t direction);
    static std::array<std::shared_ptr<platform::Timer>, 5>& switchOffTimers();
};
