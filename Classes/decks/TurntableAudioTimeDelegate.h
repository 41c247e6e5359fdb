#pragma once
#include <cstdint>

class Turntable;

/// The questions a deck asks the audio side about its real playback. Adopted by the audio
/// controller, which a deck holds weakly. Main thread.
class TurntableAudioTimeDelegate {
public:
    virtual ~TurntableAudioTimeDelegate() = default;

    /// The playback position, seconds.
    virtual float currentAbsoluteTimeForTurntable(Turntable& deck) = 0;
    /// The position playback would have reached without the slip action, seconds.
    virtual float currentSlipModeTimeForTurntable(Turntable& deck) = 0;
    /// Whether a slip action is running.
    virtual bool isSlippingOnTurntable(Turntable& deck) = 0;
    /// The real playback rate.
    virtual float currentAudioRateForTurntable(Turntable& deck) = 0;
    /// Fills `bins` floats of `spectrum` with the spectrum of the current audio.
    virtual void fillArrayForTurntable(Turntable& deck, float* spectrum, std::uint32_t bins, bool logarithmic,
                                       bool smoothed) = 0;
};
