#pragma once
#include "Classes/audio/DJRecorder.h"

/// A recorder that writes its unit's output scaled by a volume factor: the sampler's
/// recorders make a quiet deck's sample as loud as the user wants it. Only the copy that is
/// written is scaled; the sound going on is untouched. A factor of 0 or less, or within 2 %
/// of 1, writes the output as it is. Main thread.
class DJCustomizedRecorder final : public DJRecorder {
    QB_OBJECT(DJCustomizedRecorder)
public:
    using DJRecorder::DJRecorder;

    float recordingVolumeFactor() const noexcept { return m_recoringVolumeFactor; }
    /// Main thread, also while recording.
    void setRecordingVolumeFactor(float factor);

private:
    float m_recoringVolumeFactor = 1.0f;
};
