/*
 * Holds the state of a recording and decides which changes to it are allowed, announcing them
 * through change notices so that bound observers can follow. A start passes three checks in turn:
 * processing, streaming track, mixer mode. A refused start leaves isRecording false and returns
 * nothing, so a caller has to read the flag back. The destination path outlives the stop and is
 * cleared only once neither recording nor processing is under way.
 */
#include "Classes/core/Recorder.h"

#include "Classes/core/QBAppUtilities.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/AlertView.h"

const platform::ClassInfo& Recorder::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<Recorder>("Recorder", ModelComponent::staticClassInfo())
            .property(kIsRecording, &Recorder::isRecording, &Recorder::setIsRecording)
            .property(kIsProcessing, &Recorder::isProcessing, &Recorder::setIsProcessing)
            .property(kCurrentRecordingTime, &Recorder::currentRecordingTime, &Recorder::setCurrentRecordingTime)
            .property(kRecordingStartTime, &Recorder::recordingStartTime, &Recorder::setRecordingStartTime)
            .property(kDestinationPath, &Recorder::destinationPath, &Recorder::setDestinationPath)
            .readOnly(kRecordingType, &Recorder::recordingType);
    return info;
}

QB_REGISTER_CLASS(Recorder);

void Recorder::setIsRecording(bool recording)
{
    if (recording == m_isRecording) return;
    if (!recording) {
        {
            // The inner scope ends the notice before the times are reset, so observers learn of
            // the stop while the recorded time can still be read.
            const platform::ChangeNotice notice(*this, kIsRecording);
            m_isRecording = false;
        }
        reset();
        clearDestinationPathLater();
        return;
    }
    if (m_isProcessing) {
        platform::log("Can't record while processing recording.");
        return;
    }
    const auto owner = m_owner.lock();
    // Without an owner, neither this check nor the mixer check applies and the recording may
    // start.
    if (owner && owner->holdsStreamingTrack(*this)) {
        refuse("recordingWithSpotifyNotSupportedTitle", "recordingWithSpotifyNotSupportedMsg");
        return;
    }
    if (owner && !owner->isMixerModeInternal()) {
        refuse("recordingWithExternalMixerModeNotSupportedTitle", "recordingWithExternalMixerModeNotSupportedMsg");
        return;
    }
    const platform::ChangeNotice notice(*this, kIsRecording);
    m_isRecording = true;
}

void Recorder::refuse(const char* titleKey, const char* messageKey)
{
    platform::make<platform::AlertView>(QBAppUtilities::localizedStringForKey(titleKey),
                                        QBAppUtilities::localizedStringForKey(messageKey),
                                        QBAppUtilities::localizedStringForKey("OK"), std::vector<std::string>{})
        ->show();
}

void Recorder::setIsProcessing(bool processing)
{
    if (processing == m_isProcessing) return;
    {
        const platform::ChangeNotice notice(*this, kIsProcessing);
        m_isProcessing = processing;
    }
    // Covers the stop that came while processing was on: the clear queued then found the flag set
    // and left the path alone, so another is queued here.
    if (!processing && !m_isRecording) clearDestinationPathLater();
}

void Recorder::clearDestinationPathLater()
{
    // The weak reference lets the recorder be destroyed before the queued call runs.
    QBAppUtilities::performOnMainThreadWaitUntilDone(
        [weak = platform::Weak<Recorder>(this)] {
            const auto recorder = weak.lock();
            // Both flags are tested again because processing or a new recording may have begun
            // since the call was queued, and its path must survive.
            if (recorder && !recorder->m_isProcessing && !recorder->m_isRecording) recorder->setDestinationPath({});
        },
        false);
}

void Recorder::reset()
{
    setCurrentRecordingTime(0.0f);
    setRecordingStartTime(0.0f);
}

void Recorder::setCurrentRecordingTime(float seconds)
{
    const platform::ChangeNotice notice(*this, kCurrentRecordingTime);
    m_currentRecordingTime = seconds;
}

void Recorder::setRecordingStartTime(float seconds)
{
    const platform::ChangeNotice notice(*this, kRecordingStartTime);
    m_recordingStartTime = seconds;
}

void Recorder::setDestinationPath(std::string path)
{
    const platform::ChangeNotice notice(*this, kDestinationPath);
    m_destinationPath = std::move(path);
}
