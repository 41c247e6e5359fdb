#pragma once
#include "Classes/core/RecorderOwner.h"
#include "Classes/core/ModelComponent.h"

#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>
#include <string>

/// One recording's model: whether it runs, whether the last one is still being processed,
/// the seconds recorded so far, the file being written, and whether a recording may start.
/// The shared model's recorder records the mix; each deck's and the microphone's serve the
/// sampler's recorders. The audio side follows `isRecording` and `destinationPath` through
/// bindings. Owned by the shared model, a deck or the microphone; main thread.
class Recorder : public ModelComponent {
    QB_OBJECT(Recorder)
public:
    static inline const platform::Key kIsRecording{"isRecording"};
    static inline const platform::Key kIsProcessing{"isProcessing"};
    static inline const platform::Key kCurrentRecordingTime{"currentRecordingTime"};
    static inline const platform::Key kRecordingStartTime{"recordingStartTime"};
    static inline const platform::Key kDestinationPath{"destinationPath"};
    static inline const platform::Key kRecordingType{"recordingType"};

    bool isRecording() const { return m_isRecording; }
    /// Starting is refused with an alert while a streaming track plays where it would record
    /// (on its deck, or on any deck for the mix and the microphone) and with the mixer in
    /// external mode, and with a log line while the last recording is processed; stopping
    /// resets the times and, later on the main queue, clears the path unless processing.
    void setIsRecording(bool recording);
    bool isProcessing() const { return m_isProcessing; }
    /// The end of processing while not recording clears the path later on the main queue.
    void setIsProcessing(bool processing);
    /// Both times back to 0.
    void reset();

    std::int64_t recordingType() const { return m_recordingType; }
    void setRecordingType(std::int64_t type) { m_recordingType = type; }
    float currentRecordingTime() const { return m_currentRecordingTime; }
    void setCurrentRecordingTime(float seconds);
    float recordingStartTime() const { return m_recordingStartTime; }
    void setRecordingStartTime(float seconds);
    const std::string& destinationPath() const { return m_destinationPath; }
    void setDestinationPath(std::string path);

    /// The deck this recorder belongs to (held weakly); none for the mix and the microphone.
    platform::Ref<platform::Object> turntable() const { return m_turntable.lock(); }
    void setTurntable(platform::Object* turntable) { m_turntable = platform::Weak<platform::Object>(turntable); }
    void setOwner(platform::WeakInterface<RecorderOwner> owner) { m_owner = std::move(owner); }

private:
    void refuse(const char* titleKey, const char* messageKey);
    void clearDestinationPathLater();

    std::int64_t m_recordingType = 0;
    bool m_isRecording = false;
    bool m_isProcessing = false;
    float m_currentRecordingTime = 0.0f;
    float m_recordingStartTime = 0.0f;
    std::string m_destinationPath;
    platform::Weak<platform::Object> m_turntable;
    platform::WeakInterface<RecorderOwner> m_owner;
};
