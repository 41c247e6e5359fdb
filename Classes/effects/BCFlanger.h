#pragma once
#include "Classes/dsp/ModulatedDelayFlanger.h"
#include "Classes/effects/BCKitFX.h"

/// A flanger whose knob speeds up the sweep and lengthens and sharpens the comb.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCFlanger : public BCKitFX<ModulatedDelayFlanger> {
    QB_OBJECT(BCFlanger)
public:
    /// Switched off, with the starting settings.
    BCFlanger();
    static float defaultParameterValue() noexcept { return 0.0f; }

protected:
    QB_REALTIME void applyParameterMapping(float knob) noexcept override;
};
