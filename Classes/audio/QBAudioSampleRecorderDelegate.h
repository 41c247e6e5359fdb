#pragma once
#include <cstdint>

/// What a sample recorder asks before it records: the volume factor of the deck's recording
/// and whether recording is enabled for its source. Main thread.
class QBAudioSampleRecorderDelegate {
public:
    virtual ~QBAudioSampleRecorderDelegate() = default;

    /// The factor the recording of `tag`'s source is scaled by (1 = as heard).
    virtual float sampleRecorderOverallVolumeForTurntableNumber(std::int32_t tag) = 0;
    /// Told that recording of `tag`'s source starts (true) or stops; true asks a
    /// microphone recording to start a moment later.
    virtual bool recordingEnabledWithTag(bool enabled, std::int32_t tag) = 0;
};
