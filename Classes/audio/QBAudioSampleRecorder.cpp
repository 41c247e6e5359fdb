/*
 * Records the output of an audio unit into a sample file, one take at a time. Setting the
 * recording flag starts or stops a take; a start clears the previous one, checks the path, removes
 * an old file and builds a new recorder. Microphone takes may begin after a delay, so a take can
 * be waiting on m_startTimer with a recorder that is not yet running. Stop, restart and
 * destruction all cancel that wait first.
 */
#include "Classes/audio/QBAudioSampleRecorder.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <filesystem>

namespace {

// Whether `path` names a file inside Documents once its links and ".." are resolved (as far
// as they exist): the one place a sample may be written.
bool isInsideDocuments(const std::string& path)
{
    // Both paths are resolved the same way, so a link in the route to Documents does not spoil the
    // prefix comparison.
    std::error_code error;
    const auto documents = std::filesystem::weakly_canonical(platform::ApplicationContainer::documentsFolder(), error);
    if (error) return false;
    const auto resolved = std::filesystem::weakly_canonical(path, error).lexically_normal();
    if (error || resolved.filename().empty()) return false;
    // The closing slash keeps a sibling such as "Documents2" from matching "Documents".
    const std::string folder = documents.string() + "/";
    return resolved.string().starts_with(folder);
}

}  // namespace

const platform::ClassInfo& QBAudioSampleRecorder::staticClassInfo()
{
    using T = QBAudioSampleRecorder;
    static const auto info = platform::ClassInfo::describe<T>("QBAudioSampleRecorder", platform::Object::staticClassInfo())
                                 .property("filePath", &T::filePath, &T::setFilePath)
                                 .property("recording", &T::recording, &T::setRecording)
                                 .property("tag", &T::tag, &T::setTag);
    return info;
}

QBAudioSampleRecorder::QBAudioSampleRecorder(platform::AudioProcessor* unit) : m_unit(unit) {}

// Ends a running take without telling the delegate, unlike stopTake.
QBAudioSampleRecorder::~QBAudioSampleRecorder()
{
    dropPendingStart();
    if (m_recorder && m_recorder->isRecording()) m_recorder->stopRecording();
}

void QBAudioSampleRecorder::setRecording(bool recording)
{
    // The old value is not compared, so setting true during a take ends it and starts another.
    if (recording) startTake();
    else stopTake();
}

void QBAudioSampleRecorder::dropPendingStart()
{
    if (m_startTimer) m_startTimer->invalidate();
    m_startTimer = nullptr;
}

void QBAudioSampleRecorder::startTake()
{
    // Records the request, not its success: the early returns below leave it true until stopTake.
    m_recording = true;
    dropPendingStart();
    QBAudioSampleRecorderDelegate* delegate = m_delegate;
    const bool enabled = delegate && delegate->recordingEnabledWithTag(true, m_tag);
    if (m_recorder && m_recorder->isRecording()) m_recorder->stopRecording();
    m_recorder = nullptr;
    if (!m_unit) {
        platform::log(m_tag == kTagMicrophone ? "Warning: no microphone input to record a sample from"
                                              : "Warning: no audio unit to record a sample from");
        return;
    }
    if (!isInsideDocuments(m_filePath)) {
        platform::log("Warning: sample recording refused outside Documents: %@", m_filePath);
        return;
    }
    const std::string folder = platform::paths::deletingLastComponent(m_filePath);
    if (const auto made = platform::FileManager::createFolder(folder); !made)
        platform::log("Error: %@", made.error().description());
    // exists() may follow a link and miss one whose target is gone, hence the second test.
    // Removing the link keeps the take from being written through it. A failed removal is logged
    // and the take goes on.
    if (platform::FileManager::exists(m_filePath) || std::filesystem::is_symlink(m_filePath))
        if (const auto removed = platform::FileManager::remove(m_filePath); !removed)
            platform::log("Error: %@", removed.error().description());
    m_recorder = platform::make<DJCustomizedRecorder>(m_unit, kSampleFileType);
    m_recorder->setRecordingVolumeFactor(delegate ? delegate->sampleRecorderOverallVolumeForTurntableNumber(m_tag) : 1.0f);
    const std::string name = platform::paths::lastComponent(m_filePath);
    // Only a microphone take that the delegate has enabled waits for the delay; the rest start at
    // once.
    if (m_tag != kTagMicrophone || !enabled) {
        beginRecording(name, folder);
        return;
    }
    // Name and folder are captured by value, so a filePath set during the wait does not redirect
    // this take.
    m_startTimer = platform::Timer::schedule<QBAudioSampleRecorder>(
        *this, platform::secondsToDuration(kMicrophoneStartDelay), platform::Repeats::no,
        [name, folder](QBAudioSampleRecorder& recorder, platform::Timer&) {
            recorder.m_startTimer = nullptr;
            recorder.beginRecording(name, folder);
        });
}

void QBAudioSampleRecorder::beginRecording(const std::string& name, const std::string& folder)
{
    // A recorder that fails to start is dropped, so stopTake finds nothing to stop.
    if (m_recorder && !m_recorder->startRecordingToFileAtFolder(name, folder)) m_recorder = nullptr;
}

void QBAudioSampleRecorder::stopTake()
{
    m_recording = false;
    dropPendingStart();
    // stopRecording() runs inside the condition, and only for a recorder that is running.
    if (m_recorder && m_recorder->isRecording() && !m_recorder->stopRecording()) platform::log("error recording sample");
    m_recorder = nullptr;
    // Told last, once the recorder has been stopped and released, and even if no recording began.
    if (m_delegate) m_delegate->recordingEnabledWithTag(false, m_tag);
}
