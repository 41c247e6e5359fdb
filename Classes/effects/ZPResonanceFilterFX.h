#pragma once
#include "Classes/dsp/ResonanceFilterKit.h"
#include "Classes/effects/QBKitFX.h"

/// The base of the two resonance filter wrappers: one resonance filter kit of the subclass's
/// response, resonance 3 dB, its sweep off (waveform 3), the knob setting its cutoff; the
/// wet/dry value is not used. Switching off clears the filter. Owned by an effect slot; set up
/// on the main thread, processed on the render thread.
class ZPResonanceFilterFX : public QBKitFX<ResonanceFilterKit> {
    QB_OBJECT(ZPResonanceFilterFX)
public:
    /// The starting values: resonance and sweep depth, and the waveform setting (none).
    static constexpr float kStartingResonance = 3.0f;
    static constexpr float kStartingSweepDepth = 3.0f;
    static constexpr int kStartingWaveform = 3;

protected:
    /// A wrapper of `response` starting at `startingCutoffHz`.
    ZPResonanceFilterFX(ResonanceFilterKit::Response response, float startingCutoffHz) noexcept;

    std::unique_ptr<ResonanceFilterKit> makeKit(float sampleRateHz) const override;
    void setStartingValues(ResonanceFilterKit& kit) const override;

private:
    const ResonanceFilterKit::Response m_response;
    const float m_startingCutoffHz;
};
