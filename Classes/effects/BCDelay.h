#pragma once
#include "Classes/dsp/FeedbackEcho.h"
#include "Classes/effects/BCKitFX.h"

/// A beat-synced echo: the knob picks the echo time as a note value of the deck's beat
/// (a beat down to a thirty-second of one), capped at kMaxDelayMs.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCDelay : public BCKitFX<FeedbackEcho> {
    QB_OBJECT(BCDelay)
public:
    /// Switched off, with the starting settings.
    BCDelay();
    static float defaultParameterValue() noexcept { return 0.0f; }
    /// Longest echo time.
    static constexpr float kMaxDelayMs = 1000.0f;
    /// The echo time in ms the knob gives at `bpm` (a tempo of 0 counts as a 0.5 s beat).
    static float delayMsFor(float knob, float bpm) noexcept;

protected:
    QB_REALTIME void applyParameterMapping(float knob) noexcept override;
};
