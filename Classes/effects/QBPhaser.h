#pragma once
#include "Classes/dsp/PhaserKit.h"
#include "Classes/effects/QBKitFX.h"

/// The phaser over the phaser kit: six stages with strong feedback sweeping narrowly around
/// 3 kHz; the knob sets the sweep rate from 0 to 3 Hz (at 0 the notches stand still) and the
/// wet/dry value the kit's mix. The kit keeps its state when switched off. Owned by an effect
/// slot; set up on the main thread, processed on the render thread.
class QBPhaser : public QBKitFX<PhaserKit> {
    QB_OBJECT(QBPhaser)
public:
    /// Switched off; the kit is made at initWithFormat().
    QBPhaser();

    /// The ranges of the kit settings by ID (0..7), as the slot's controls show them.
    static float minValueForParamID(int id) noexcept;
    static float maxValueForParamID(int id) noexcept;

protected:
    std::unique_ptr<PhaserKit> makeKit(float sampleRateHz) const override;
    void setStartingValues(PhaserKit& kit) const override;
    QB_REALTIME float kitValueFor(float knob) const noexcept override;
};
