#pragma once
#include "Classes/audio/DJCustomizedRecorder.h"
#include "Classes/audio/QBAudioSampleRecorderDelegate.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class AudioProcessor;
}

/// Records a sample from one source (deck 1, deck 2 or the microphone) into an AIFF file in
/// Documents while its `recording` flag is on: a new customized recorder for every take, its
/// volume factor from the delegate. A destination outside Documents is refused; an existing
/// file there is replaced. A microphone take that the delegate enables starts a quarter of a
/// second late, so the input has settled. Owned by the sample-recorder controller; main thread.
class QBAudioSampleRecorder final : public platform::Object {
    QB_OBJECT(QBAudioSampleRecorder)
public:
    static constexpr std::int32_t kTagTurntable1 = 1;
    static constexpr std::int32_t kTagTurntable2 = 2;
    static constexpr std::int32_t kTagMicrophone = 3;
    /// The file type of samples: AIFF.
    static constexpr std::int32_t kSampleFileType = 2;
    /// How late an enabled microphone take starts.
    static constexpr double kMicrophoneStartDelay = 0.25;

    explicit QBAudioSampleRecorder(platform::AudioProcessor* unit = nullptr);
    ~QBAudioSampleRecorder() override;

    void setAudioUnit(platform::AudioProcessor* unit) { m_unit = unit; }
    platform::AudioProcessor* audioUnit() const noexcept { return m_unit; }
    const std::string& filePath() const noexcept { return m_filePath; }
    void setFilePath(std::string path) { m_filePath = std::move(path); }
    bool recording() const noexcept { return m_recording; }
    /// Starts a take into `filePath` (replacing the running one) or stops it; either drops a
    /// delayed start still waiting.
    void setRecording(bool recording);
    /// Not owned: the controller that owns the recorder.
    void setDelegate(QBAudioSampleRecorderDelegate* delegate) { m_delegate = delegate; }
    std::int32_t tag() const noexcept { return m_tag; }
    void setTag(std::int32_t tag) { m_tag = tag; }
    /// The take's recorder (not yet recording while its start waits); none while idle.
    platform::Ref<DJCustomizedRecorder> recorder() const { return m_recorder; }
    /// Whether a delayed microphone start waits.
    bool isStartPending() const noexcept { return m_startTimer != nullptr; }

private:
    void startTake();
    void stopTake();
    void dropPendingStart();
    void beginRecording(const std::string& name, const std::string& folder);

    platform::AudioProcessor* m_unit;   // not owned
    std::string m_filePath;
    bool m_recording = false;
    platform::Ref<DJCustomizedRecorder> m_recorder;
    QBAudioSampleRecorderDelegate* m_delegate = nullptr;
    std::int32_t m_tag = 0;
    std::shared_ptr<platform::Timer> m_startTimer;
};
