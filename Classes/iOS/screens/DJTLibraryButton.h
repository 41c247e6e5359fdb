#pragma once
#include "Platform/UI/Button.h"

#include <cstdint>

class Turntable;

/// The button on each deck that opens the music library for that deck. Until the library has
/// been shown once ("DJTPellucorDidShow" in the application's user info) it glows, pulsing
/// every 1.5 s, so that a new user finds where tracks come from. Main thread.
class DJTLibraryButton : public platform::Button {
    QB_OBJECT(DJTLibraryButton)
public:
    static constexpr double kGlowPeriod = 1.5;   ///< seconds, up and down

    using Button::Button;

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }
    void setTurntableNumber(std::int32_t number) { m_turntableNumber = number; }
    /// The model's deck of the button's number.
    platform::Ref<Turntable> turntable() const;

    /// Whether the library has not been shown yet, so that the button glows.
    static bool shouldGlow();
    /// The glow's strength at `time` seconds: 0 to 1 while it should glow, else 0. Sets the
    /// layer's shadow opacity to it.
    void updateGlow(double time);

private:
    std::int32_t m_turntableNumber = 1;
};
