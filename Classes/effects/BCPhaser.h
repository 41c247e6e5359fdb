#pragma once
#include "Classes/effects/BCAbstractFX.h"
#include "Classes/effects/AllPassPhaser.h"

/// A deep phaser of 23 all-pass stages whose knob speeds up the sweep and narrows it
/// above 0.4.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCPhaser : public BCAbstractFX {
    QB_OBJECT(BCPhaser)
public:
    /// Switched off, with the starting settings.
    BCPhaser();
    static float defaultParameterValue() noexcept { return 0.0f; }

    /// Render thread. Runs the kit alone on a stereo block in place.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept override;

protected:
    void prepareKit(double sampleRateHz) override;
    QB_REALTIME void resetKit() noexcept override { m_kit.reset(); }
    QB_REALTIME void applyParameterMapping(float knob) noexcept override;

private:
    AllPassPhaser m_kit;
};
