#pragma once
#include "Classes/dsp/DelayKit.h"
#include "Classes/effects/QBKitFX.h"

/// The beat-synced echo over the delay kit: the knob picks the echo time as a note value of the
/// deck's beat, from a whole beat (knob up to 0.2) down to a thirty-second of one (knob 1); the
/// wet/dry value sets the kit's mix. The kit's line holds kMaxDelaySeconds, and the echo time is
/// clamped to it at every tempo. Switching off empties the echo. Owned by an effect slot; set up
/// on the main thread, processed on the render thread.
class QBDelay : public QBKitFX<DelayKit> {
    QB_OBJECT(QBDelay)
public:
    /// The kit's creation values: the longest delay in seconds, and the tempo its times are
    /// given in (negative: in seconds).
    static constexpr float kMaxDelaySeconds = 6.0f;
    static constexpr float kKitTempo = -1.0f;

    /// Switched off; the kit is made at initWithFormat().
    QBDelay();

    /// The echo time in seconds knob `knob` gives at `bpm` (a tempo of 0 counts as a 0.5 s
    /// beat), before the line's clamp.
    QB_REALTIME static double delaySecondsFor(float knob, float bpm) noexcept;
    /// The ranges of the kit settings by ID (0..8), as the slot's controls show them.
    static float minValueForParamID(int id) noexcept;
    static float maxValueForParamID(int id) noexcept;

protected:
    std::unique_ptr<DelayKit> makeKit(float sampleRateHz) const override;
    void setStartingValues(DelayKit& kit) const override;
    QB_REALTIME float kitValueFor(float knob) const noexcept override;
};
