#pragma once
#include "Classes/effects/BCAbstractFX.h"
#include "Classes/effects/ModulatedDelayFlanger.h"

/// A flanger whose knob speeds up the sweep and lengthens and sharpens the comb.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCFlanger : public BCAbstractFX {
    QB_OBJECT(BCFlanger)
public:
    /// Switched off, with the starting settings.
    BCFlanger();
    static float defaultParameterValue() noexcept { return 0.0f; }

    /// Render thread. Runs the kit alone on a stereo block in place.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept override;

protected:
    void prepareKit(double sampleRateHz) override;
    QB_REALTIME void resetKit() noexcept override { m_kit.reset(); }
    QB_REALTIME void applyParameterMapping(float knob) noexcept override;

private:
    ModulatedDelayFlanger m_kit;
};
