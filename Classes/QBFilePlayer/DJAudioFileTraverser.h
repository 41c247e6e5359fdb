#pragma once
#include "Classes/QBFilePlayer/DJFileReader.h"
#include "Classes/QBFilePlayer/QBAudioCache.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/Ref.h"

#include <cstdint>

/// A positioned reader over one DJFileReader: keeps its own read position inside a frame
/// range, reads forwards or backwards, seeks with decoder pre-roll where the reader needs
/// it and turns decoding failures into silence. Made by whoever opened the reader; used by
/// one thread at a time (the player's feeder, the analysis). Positions held in its slice
/// cache are served from memory after a forward seek to them.
class DJAudioFileTraverser {
public:
    /// Reads through `reader`; the range runs from 0 to the reader's frame count.
    explicit DJAudioFileTraverser(platform::Ref<DJFileReader> reader);

    /// Reads up to `numFrames` frames in the read direction into `buffer` (its byte sizes are
    /// rewritten) and writes back the count delivered; reverse reads come last frame first
    /// unless `reverseBufferFramesIfNeeded` is false. At the range's end, 2 silent frames.
    bool readAudioIntoBufferReverseBufferFramesIfNeeded(platform::AudioBuffers& buffer, std::uint32_t& numFrames,
                                                        bool reverseBufferFramesIfNeeded);
    bool readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
    {
        return readAudioIntoBufferReverseBufferFramesIfNeeded(buffer, numFrames, true);
    }
    /// Moves the read position; a negative position is refused. When the reader refuses
    /// the seek the position is still taken and the reader is marked stale: the next read
    /// seeks again and delivers silence until a seek succeeds.
    bool setReadPosition(std::int64_t position);
    std::int64_t readPosition() const noexcept { return m_currentReadPosition; }
    /// 0 forward, 1 reverse.
    void setReadDirection(std::int32_t direction) noexcept { m_readDirection = direction == 1 ? 1 : 0; }
    std::int32_t readDirection() const noexcept { return m_readDirection; }
    /// Frames left in the read direction, never below 0.
    std::int64_t framesRemaining() const noexcept;
    bool reachedFileEnd() const noexcept;
    std::int64_t frameCount() const noexcept { return m_fileRange.endFrame; }
    /// Sets the range's end (the deck's validated duration).
    void setDurationInFrames(std::int64_t frames) noexcept { m_fileRange.endFrame = frames; }
    /// Fills cache slice `tag` (0–11) from `position`, unless the position is outside the range
    /// or already has more than 1,023 cached frames; the read position is kept. Allocates on a
    /// tag's first fill.
    void cacheAudioAtPositionTag(std::int64_t position, std::int32_t tag);
    /// The slice cache.
    const QBAudioCache& audioCache() const noexcept { return m_audioCache; }
    /// Sets the reader's render format, resets the range to its new frame count and empties
    /// the cache, whose frames are in the old format.
    void updateRenderFormat(const platform::StreamFormat& format);
    bool isReaderValid() const { return m_fileReader->isValid(); }
    DJFileReader& fileReader() const noexcept { return *m_fileReader; }

private:
    struct FileRange {
        std::int64_t startFrame = 0;
        std::int64_t endFrame = 0;
    };
    static constexpr std::uint32_t kPrerollFrames = 4096;
    static constexpr std::uint32_t kMinCacheHitFrames = 128;
    static constexpr std::uint32_t kMinCachedFramesToSkipFill = 1023;

    bool positionReader(std::int64_t frame);
    void deliverSilence(platform::AudioBuffers& buffer, std::uint32_t& numFrames, std::uint32_t frames);
    void move(std::int64_t frames) noexcept;

    platform::Ref<DJFileReader> m_fileReader;
    std::int64_t m_currentReadPosition = 0;
    std::int32_t m_readDirection = 0;
    FileRange m_fileRange;
    platform::AudioBufferStorage m_extraAudioBufferList;
    // Set when the reader does not stand at the read position (refused seek, frames served
    // from the cache): the next read from the reader positions it first.
    bool m_readerIsStale = false;
    bool m_shouldReadFromCache = false;
    QBAudioCache m_audioCache;
};
