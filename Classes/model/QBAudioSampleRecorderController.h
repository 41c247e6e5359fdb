#pragma once
#include "Classes/audio/QBAudioSampleRecorder.h"
#include "Classes/audio/QBAudioSampleRecorderDelegate.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/WeakInterface.h"

namespace platform {
class AudioProcessor;
}

/// The three sample recorders (deck 1, deck 2, microphone), each on its source's unit, and
/// the delegate they ask; without a delegate of its own a take is recorded as heard. Owned
/// by the audio controller; main thread.
class QBAudioSampleRecorderController final : public platform::Object, public QBAudioSampleRecorderDelegate {
    QB_OBJECT(QBAudioSampleRecorderController)
public:
    /// The deck recorders exist only for a given unit; the microphone's always.
    QBAudioSampleRecorderController(platform::AudioProcessor* turntable1, platform::AudioProcessor* turntable2,
                                    platform::AudioProcessor* microphone);
    /// After a graph rebuild: each given unit goes to its recorder.
    void replaceRecordingUnits(platform::AudioProcessor* turntable1, platform::AudioProcessor* turntable2,
                               platform::AudioProcessor* microphone);

    platform::Ref<QBAudioSampleRecorder> recorderTurntable1() const { return m_recorderTurntable1; }
    platform::Ref<QBAudioSampleRecorder> recorderTurntable2() const { return m_recorderTurntable2; }
    platform::Ref<QBAudioSampleRecorder> recorderMic() const { return m_recorderMic; }
    void setDelegate(platform::WeakInterface<QBAudioSampleRecorderDelegate> delegate) { m_delegate = std::move(delegate); }

    // QBAudioSampleRecorderDelegate: passed on to the own delegate; 1.0 and false without one.
    float sampleRecorderOverallVolumeForTurntableNumber(std::int32_t tag) override;
    bool recordingEnabledWithTag(bool enabled, std::int32_t tag) override;

private:
    platform::Ref<QBAudioSampleRecorder> makeRecorder(platform::AudioProcessor* unit, std::int32_t tag);

    platform::Ref<QBAudioSampleRecorder> m_recorderTurntable1;
    platform::Ref<QBAudioSampleRecorder> m_recorderTurntable2;
    platform::Ref<QBAudioSampleRecorder> m_recorderMic;
    platform::WeakInterface<QBAudioSampleRecorderDelegate> m_delegate;
};
