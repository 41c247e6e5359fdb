#pragma once
#include "Classes/dsp/AllPassPhaser.h"
#include "Classes/effects/BCKitFX.h"

/// A deep phaser of 23 all-pass stages whose knob speeds up the sweep and narrows it
/// above 0.4.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCPhaser : public BCKitFX<AllPassPhaser> {
    QB_OBJECT(BCPhaser)
public:
    /// Switched off, with the starting settings.
    BCPhaser();
    static float defaultParameterValue() noexcept { return 0.0f; }

protected:
    QB_REALTIME void applyParameterMapping(float knob) noexcept override;
};
