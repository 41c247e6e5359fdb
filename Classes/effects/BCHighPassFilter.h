#pragma once
#include "Classes/effects/BCAbstractFX.h"
#include "Classes/effects/ResonantFilter.h"

/// A resonant high-pass whose knob opens it from 20 Hz (knob 0) to 12 kHz (knob 1) on a
/// cubic curve; the high half of the deck filter knob.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCHighPassFilter : public BCAbstractFX {
    QB_OBJECT(BCHighPassFilter)
public:
    /// Switched off, with the starting settings.
    BCHighPassFilter();
    /// Cutoff below which the resonance boost is dropped, in Hz.
    static constexpr float kBoostThresholdHz = 500.0f;
    /// Boost above that cutoff, in dB.
    static constexpr float kBoostDb = 10.0f;
    /// The cutoff in Hz the knob gives.
    static float frequencyHzFor(float knob) noexcept;
    /// The boost in dB at a cutoff.
    static float boostDbFor(float frequencyHz) noexcept { return frequencyHz < kBoostThresholdHz ? 0.0f : kBoostDb; }
    /// The cutoff last set, in Hz. Any thread.
    float frequencyHz() const noexcept { return m_kit.frequencyHz(); }
    /// The boost last set, in dB. Any thread.
    float boostDb() const noexcept { return m_kit.boostDb(); }

    /// Render thread. Runs the kit alone on a stereo block in place.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept override;

protected:
    void prepareKit(double sampleRateHz) override;
    QB_REALTIME void resetKit() noexcept override { m_kit.reset(); }
    QB_REALTIME void applyParameterMapping(float knob) noexcept override;

private:
    ResonantFilter m_kit{ResonantFilter::Response::highPass};
};
