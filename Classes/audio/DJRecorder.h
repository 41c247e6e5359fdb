#pragma once
#include "Platform/Audio/AsyncAudioFileWriter.h"
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/AudioFileWriter.h"
#include "Platform/Audio/RenderTime.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Status.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class AudioProcessor;
}

/// Records the output of one audio unit into a file: a post-render notification on the unit
/// copies each cycle's frames (at most two channels: the main mix of a four-channel output,
/// or the main mix on both sides in split mode) into an asynchronous file writer, whose own
/// thread encodes them. Added after the limiter's notification, it records what is heard.
/// File types 0–5 (`DJRecordingFileType`): CAF IMA4, CAF PCM, AIFF, AIFC IMA4, AAC in
/// MPEG-4, WAV. Made and driven on the main thread; the audio controller makes one per
/// recording.
class DJRecorder : public platform::Object {
    QB_OBJECT(DJRecorder)
public:
    static constexpr std::int32_t kDefaultFileType = 3;
    static constexpr std::uint32_t kMaxChannels = 2;

    /// A recorder of `unit`'s output (not owned) in file type 3.
    explicit DJRecorder(platform::AudioProcessor* unit, std::int32_t fileType = kDefaultFileType);
    /// Stops a running recording.
    ~DJRecorder() override;

    /// Records to `path`, its extension replaced by the type's when it differs (both changes
    /// logged). True when recording.
    bool startRecordingToFile(const std::string& path);
    /// Records to `name` in `folder`, replacing a regular file there; a link or anything else
    /// that is not a regular file is refused. Any failing step (type, format, file,
    /// notification) leaves no notification and no new file behind and answers false.
    bool startRecordingToFileAtFolder(const std::string& name, const std::string& folder);
    /// Removes the notification, writes what is queued and closes the file; whether the file
    /// was completed. Frames a stalled disk made the writer drop are logged.
    bool stopRecording();
    /// Takes the notification off and puts it on again; frames in between are not recorded.
    void pauseRecording();
    void resumeRecording();

    bool isRecording() const noexcept { return mIsRecording; }
    std::int32_t fileType() const noexcept { return mFileType; }
    void setFileType(std::int32_t type) { mFileType = type; }
    const std::string& recordingPath() const noexcept { return mFullPath; }
    void setRecordingPath(std::string path) { mFullPath = std::move(path); }
    /// Split output: the unit's channel 0 is the main mix in mono; the file takes it on both
    /// sides. Main thread, also while recording.
    void setSplitOutputMode(bool split) noexcept { mSplitOutputMode.store(split, std::memory_order_release); }
    platform::AudioProcessor* getAudioUnit() const noexcept { return myUnit; }
    /// The writer's options from the next start on (tests stall the writer through them).
    void setWriterOptions(platform::AsyncAudioFileWriter::Options options) { m_writerOptions = std::move(options); }
    /// Frames of the running (or last) recording that the writer had no room for.
    std::uint64_t lostFrames() const noexcept { return m_lostFrames; }

    /// The writer's type for a file type; none outside 0…5.
    static std::optional<platform::AudioFileKind> audioFileTypeForFileType(std::int32_t type);
    /// "caf", "aif", "m4a", "wav"; empty outside 0…5.
    static std::string fileExtensionForFileType(std::int32_t type);
    /// The localised "CAF", "AIFF", "AIFC", "AAC" or "WAV"; empty outside 0…5.
    static std::string displayNameForFileType(std::int32_t type);

protected:
    /// Scales what is written (only the copy: the output goes on as rendered).
    void setWriteGain(float gain) noexcept { m_gain.store(gain, std::memory_order_release); }
    void addRenderNotify();
    void removeRenderNotify();

private:
    QB_REALTIME static platform::Status renderNotify(void* context, std::uint32_t& flags, const platform::RenderTime& time,
                                                     std::uint32_t bus, std::uint32_t frames,
                                                     platform::AudioBuffers& io) noexcept;
    QB_REALTIME void record(std::uint32_t frames, const platform::AudioBuffers& io) noexcept;
    void discardFile();

    bool mIsRecording = false;
    std::int32_t mFileType;
    platform::AudioProcessor* myUnit;   // not owned
    platform::AsyncAudioFileWriter::Options m_writerOptions;
    std::unique_ptr<platform::AsyncAudioFileWriter> m_writer;
    std::atomic<platform::AsyncAudioFileWriter*> m_activeWriter{nullptr};   // what the notification writes to
    std::atomic<float> m_gain{1.0f};
    std::string mFullPath;
    std::atomic<bool> mSplitOutputMode{false};
    bool m_notificationAdded = false;
    std::uint64_t m_lostFrames = 0;
};
