#pragma once
#include "Classes/dsp/ChorusFlangerKit.h"
#include "Classes/effects/QBKitFX.h"

#include <atomic>

/// The flanger over the chorus-flanger kit: the kit's jet-flanger preset with a sine sweep whose
/// right channel leads by a quarter cycle; the knob sets the sweep rate from 0.05 to 5 Hz and
/// the wet/dry value the kit's mix. The kit keeps its state when switched off. Owned by an
/// effect slot; set up on the main thread, processed on the render thread.
class QBChorusFlanger : public QBKitFX<ChorusFlangerKit> {
    QB_OBJECT(QBChorusFlanger)
public:
    /// The kit preset, waveform and channel offset the wrapper starts from.
    static constexpr int kStartingPreset = 3;
    static constexpr int kStartingWaveform = 0;
    static constexpr int kStartingChannelOffset = 1;

    /// Switched off; the kit is made at initWithFormat().
    QBChorusFlanger();

    /// The ranges of the kit settings by ID (0..8), as the slot's controls show them.
    static float minValueForParamID(int id) noexcept;
    static float maxValueForParamID(int id) noexcept;

    /// Selects kit preset `preset` (0..3; others are ignored) at the next block; the knob and
    /// the wet/dry value keep their settings. Wait-free.
    void setPresetValue(int preset) noexcept;
    /// Effect types of the kit are not offered: does nothing.
    void setTypeValue(int) noexcept {}

protected:
    std::unique_ptr<ChorusFlangerKit> makeKit(float sampleRateHz) const override;
    void setStartingValues(ChorusFlangerKit& kit) const override;
    QB_REALTIME float kitValueFor(float knob) const noexcept override;
    QB_REALTIME void takeOverSettings(ChorusFlangerKit& kit) noexcept override;

private:
    static constexpr int kNoPreset = -1;
    std::atomic<int> m_pendingPreset{kNoPreset};
};
