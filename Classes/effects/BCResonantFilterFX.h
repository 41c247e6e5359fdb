#pragma once
#include "Classes/dsp/ResonantFilter.h"
#include "Classes/effects/BCKitFX.h"

/// What the low- and high-pass wrappers share: one resonant filter of the kit, whose boost is
/// dropped below a cutoff, with the knob mapped to the cutoff by the subclass.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCResonantFilterFX : public BCKitFX<ResonantFilter> {
    QB_OBJECT(BCResonantFilterFX)
public:
    /// Cutoff below which the resonance boost is dropped, in Hz.
    static constexpr float kBoostThresholdHz = 500.0f;
    /// Boost above that cutoff, in dB.
    static constexpr float kBoostDb = 10.0f;
    /// The boost in dB at a cutoff.
    static float boostDbFor(float frequencyHz) noexcept { return frequencyHz < kBoostThresholdHz ? 0.0f : kBoostDb; }
    /// The cutoff last set, in Hz. Any thread.
    float frequencyHz() const noexcept { return m_kit.frequencyHz(); }
    /// The boost last set, in dB. Any thread.
    float boostDb() const noexcept { return m_kit.boostDb(); }

    /// Render thread. `first` and then `second` over the block in place, to the very samples of
    /// first.processBuffer() followed by second.processBuffer(). Where both are on and take the
    /// block fully wet in one piece, their two filters run in one pass over the samples.
    QB_REALTIME static void processInSeries(BCResonantFilterFX& first, BCResonantFilterFX& second,
                                            platform::AudioBuffers& buffer, std::uint32_t numFrames) noexcept;

protected:
    /// Switched off, at `startHz` with the boost.
    BCResonantFilterFX(ResonantFilter::Response response, float startHz);
    /// Render thread. The cutoff in Hz for a knob position.
    QB_REALTIME virtual float cutoffHzForKnob(float knob) const noexcept = 0;

    QB_REALTIME void applyParameterMapping(float knob) noexcept override;
};
