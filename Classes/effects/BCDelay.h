#pragma once
#include "Classes/effects/BCAbstractFX.h"
#include "Classes/effects/FeedbackEcho.h"

/// A beat-synced echo: the knob picks the echo time as a note value of the deck's beat
/// (a beat down to a thirty-second of one), capped at kMaxDelayMs.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCDelay : public BCAbstractFX {
    QB_OBJECT(BCDelay)
public:
    /// Switched off, with the starting settings.
    BCDelay();
    static float defaultParameterValue() noexcept { return 0.0f; }
    /// Longest echo time.
    static constexpr float kMaxDelayMs = 1000.0f;
    /// The echo time in ms the knob gives at `bpm` (a tempo of 0 counts as a 0.5 s beat).
    static float delayMsFor(float knob, float bpm) noexcept;

    /// Render thread. Runs the kit alone on a stereo block in place.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept override;

protected:
    void prepareKit(double sampleRateHz) override;
    QB_REALTIME void resetKit() noexcept override { m_kit.reset(); }
    QB_REALTIME void applyParameterMapping(float knob) noexcept override;

private:
    FeedbackEcho m_kit{kMaxDelayMs};
};
