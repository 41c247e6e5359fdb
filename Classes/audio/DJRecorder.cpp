/*
 * Copies an audio unit's rendered output into a file writer while recording is on. Starting
 * creates the writer, publishes it through an atomic pointer and then adds the render
 * notification; from then on the render callback loads that pointer and queues each block.
 * Stopping goes the other way: the notification comes off, the pointer is cleared, and then the
 * writer is finished and destroyed. Pausing and resuming touch only the notification, so the file
 * stays open in between.
 */
#include "Classes/audio/DJRecorder.h"

#include "Classes/core/QBAppUtilities.h"

#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/RenderFlags.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

using platform::AudioFileKind;

struct FileTypeRow {
    AudioFileKind kind;
    const char* extension;
    const char* displayName;
};

// A row's index is the file type number, so moving a row changes what existing numbers select; the
// default type 3 is the AIFC row. Types 0 and 1 share an extension, as do 2 and 3, so a type
// cannot be told from a file's name.
constexpr std::array<FileTypeRow, 6> kFileTypes = {{
    {AudioFileKind::cafIma4, "caf", "CAF"},
    {AudioFileKind::cafPcm16, "caf", "CAF"},
    {AudioFileKind::aiffPcm16, "aif", "AIFF"},
    {AudioFileKind::aifcIma4, "aif", "AIFC"},
    {AudioFileKind::mpeg4Aac, "m4a", "AAC"},
    {AudioFileKind::wavPcm16, "wav", "WAV"},
}};

const FileTypeRow* rowOf(std::int32_t type)
{
    // The test for negative numbers comes before the cast, which would turn -1 into a huge index.
    return type >= 0 && type < std::int32_t(kFileTypes.size()) ? &kFileTypes[std::size_t(type)] : nullptr;
}

}  // namespace

const platform::ClassInfo& DJRecorder::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJRecorder>("DJRecorder", platform::Object::staticClassInfo())
                                 .readOnly("isRecording", &DJRecorder::isRecording)
                                 .property("fileType", &DJRecorder::fileType, &DJRecorder::setFileType);
    return info;
}

QB_REGISTER_CLASS(DJRecorder);

DJRecorder::DJRecorder(platform::AudioProcessor* unit, std::int32_t fileType) : mFileType(fileType), myUnit(unit) {}

DJRecorder::~DJRecorder()
{
    // A paused recording still counts as recording, so it is closed here too.
    if (mIsRecording) stopRecording();
}

std::optional<AudioFileKind> DJRecorder::audioFileTypeForFileType(std::int32_t type)
{
    if (const FileTypeRow* row = rowOf(type)) return row->kind;
    return std::nullopt;
}

std::string DJRecorder::fileExtensionForFileType(std::int32_t type)
{
    const FileTypeRow* row = rowOf(type);
    return row ? row->extension : "";
}

std::string DJRecorder::displayNameForFileType(std::int32_t type)
{
    const FileTypeRow* row = rowOf(type);
    return row ? QBAppUtilities::localizedStringForKey(row->displayName) : "";
}

bool DJRecorder::startRecordingToFile(const std::string& path)
{
    std::string adjusted = path;
    const std::string extension = fileExtensionForFileType(mFileType);
    // With type 3, "mix.wav" becomes "mix.aif". The comparison is exact, so "mix.AIF" is renamed
    // as well.
    if (platform::paths::extension(path) != extension) {
        adjusted = platform::paths::deletingExtension(path) + "." + extension;
        platform::log("Adjusting rec file extension: %@ to: %@", platform::paths::extension(path), extension);
        platform::log("Adjusted file name: %@", adjusted);
    }
    return startRecordingToFileAtFolder(platform::paths::lastComponent(adjusted), platform::paths::deletingLastComponent(adjusted));
}

bool DJRecorder::startRecordingToFileAtFolder(const std::string& name, const std::string& folder)
{
    QB_ASSERT_MAIN_THREAD();
    // Closes the running recording before the path changes, so that its log lines still name its
    // own file.
    if (mIsRecording) stopRecording();
    mFullPath = platform::paths::join(folder, name);
    const std::optional<AudioFileKind> kind = audioFileTypeForFileType(mFileType);
    if (!kind) {
        platform::log("Error: no recording file type %d", mFileType);
        return false;
    }
    platform::StreamFormat format;
    // The null test comes first, so the unit is asked for its format only when there is one.
    if (!myUnit || !myUnit->streamFormat(platform::AudioScope::output, 0, format).ok() || !format.isValid()) {
        platform::log("Error: no output format to record from");
        return false;
    }
    const std::uint32_t channels = std::min(format.channelCount, kMaxChannels);
    auto writer = platform::AsyncAudioFileWriter::create(mFullPath, *kind, format.sampleRate, channels, m_writerOptions);
    if (!writer) {
        platform::log("%@ [%s:%d]", writer.error().description(), std::string(__FILE__), __LINE__);
        return false;
    }
    m_writer = std::move(writer.value());
    m_lostFrames = 0;
    // The writer is published before the notification is added, so the first callback already
    // finds it. The release store pairs with the acquire load in record, which makes the finished
    // writer visible to the render thread.
    m_activeWriter.store(m_writer.get(), std::memory_order_release);
    addRenderNotify();
    // addRenderNotify returns nothing, so this flag is what tells whether the unit accepted the
    // notification.
    if (!m_notificationAdded) {
        discardFile();
        return false;
    }
    mIsRecording = true;
    return true;
}

bool DJRecorder::stopRecording()
{
    QB_ASSERT_MAIN_THREAD();
    // The notification must come off before the writer is destroyed below; a callback still
    // holding the pointer would otherwise write into freed memory.
    removeRenderNotify();
    m_activeWriter.store(nullptr, std::memory_order_release);
    mIsRecording = false;
    // Without a writer there is nothing to close, so a second stop answers false.
    if (!m_writer) return false;
    const platform::Status status = m_writer->finish();
    // The count is taken after finishing and before the writer goes away, and it stays readable
    // until the next start.
    m_lostFrames = m_writer->lostFrames();
    if (m_lostFrames > 0)
        platform::log("Warning: recording %@ lost %llu frames: the disk did not keep up", mFullPath,
                      static_cast<unsigned long long>(m_lostFrames));
    m_writer.reset();
    if (!status.ok()) platform::log("Error closing recording %@: %@", mFullPath, status.description());
    return status.ok();
}

// Undoes a start that failed after its writer was made. The result of finishing is ignored because
// the file is deleted next.
void DJRecorder::discardFile()
{
    removeRenderNotify();
    m_activeWriter.store(nullptr, std::memory_order_release);
    if (m_writer) {
        m_writer->finish();
        m_writer.reset();
        // The file is this recorder's own: the writer made it, in place of any file before.
        std::remove(mFullPath.c_str());
    }
    mIsRecording = false;
}

void DJRecorder::pauseRecording() { removeRenderNotify(); }

void DJRecorder::resumeRecording()
{
    if (m_writer) addRenderNotify();
}

void DJRecorder::addRenderNotify()
{
    // The flag keeps the notification from being added twice, so resuming a recording that was not
    // paused changes nothing.
    if (m_notificationAdded || !myUnit) return;
    const platform::Status status = myUnit->addRenderNotification({&DJRecorder::renderNotify, this});
    if (!status.ok()) platform::logStatus(status);
    m_notificationAdded = status.ok();
}

void DJRecorder::removeRenderNotify()
{
    if (!m_notificationAdded || !myUnit) return;
    // Once removed, the unit runs this recorder's notification no more.
    platform::logStatus(myUnit->removeRenderNotification({&DJRecorder::renderNotify, this}));
    m_notificationAdded = false;
}

QB_REALTIME platform::Status DJRecorder::renderNotify(void* context, std::uint32_t& flags, const platform::RenderTime&,
                                          std::uint32_t bus, std::uint32_t frames, platform::AudioBuffers& io) noexcept
{
    // Only the call after rendering is used, when the buffers hold the finished output, and only
    // for bus 0.
    if ((flags & platform::RenderFlags::postRender) && bus == 0) static_cast<DJRecorder*>(context)->record(frames, io);
    return platform::Status();
}

QB_REALTIME void DJRecorder::record(std::uint32_t frames, const platform::AudioBuffers& io) noexcept
{
    // The pointer is loaded once, so the writer that is tested is the one that is used.
    platform::AsyncAudioFileWriter* writer = m_activeWriter.load(std::memory_order_acquire);
    if (!writer || io.count() == 0) return;
    // Both sides start on channel 0, so a unit with one output channel also fills both pointers.
    const float* channels[kMaxChannels] = {io.channel(0), io.channel(0)};
    // Split output carries the main mix in mono on channel 0 and the cue on channel 1: the
    // file takes the main mix on both sides. Otherwise channels 0 and 1 are the main mix.
    if (!mSplitOutputMode.load(std::memory_order_acquire) && io.count() > 1) channels[1] = io.channel(1);
    // The gain is read for each block, so a change during recording applies from the next block
    // on.
    writer->writeAsync(channels, frames, m_gain.load(std::memory_order_acquire));
}
