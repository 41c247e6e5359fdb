/*
 * Stands in for a file reader where no sound is needed, keeping just a length and a position.
 */
#pragma once
#include "Classes/QBFilePlayer/DJFileReader.h"
#include "Classes/QBFilePlayer/DJFileReaderOptions.h"

/// A reader of silence of a given length (the cached frame count of its options).
/// Used by one thread at a time.
class ZeroFileReader final : public DJFileReader {
    QB_OBJECT(ZeroFileReader)
public:
    ZeroFileReader() = default;
    // Options without a cached frame count give a length of 0.
    explicit ZeroFileReader(const DJFileReaderOptions& options) : m_duration(options.cachedFileFrameCount.value_or(0)) {}

    bool readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override;
    bool setCurrentFrame(std::int64_t frame) override
    {
        // Takes the frame as it is, with no limit at 0 or at the length.
        m_currentFrame = frame;
        return true;
    }
    // The flag makes no difference, since silence needs no seeking offset.
    bool setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool) override { return setCurrentFrame(frame); }
    std::int64_t currentFrame() const override { return m_currentFrame; }
    std::int64_t fileFrameCount() const override { return m_duration; }
    float sampleRate() const override { return 44100.0f; }
    bool requiresSeekingOffsetFrames() const override { return false; }
    bool isValid() const override { return true; }
    platform::StreamFormat renderFormat() const override { return {}; }
    // The format is dropped; renderFormat goes on returning a default one.
    void setRenderFormat(platform::StreamFormat) override {}

private:
    std::int64_t m_duration = 0;
    std::int64_t m_currentFrame = 0;
};
