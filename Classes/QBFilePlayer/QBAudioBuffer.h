#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/// The decoded frames of one file player between its feeder thread and the render thread:
/// a ring of two-channel float frames covering one contiguous span of the file around the
/// play position, in file order — the frames still to play and, for deck buffers, a window
/// of frames already played, so that reversing or a short jump back plays from memory.
/// At most L − D frames are ever valid, so the D-frame write area never meets frames being
/// played. Owned by its player; the feeder writes and trims, the render thread (or the
/// feeder) reads and moves the play position under the player's reading lock. Edges are
/// published with release ordering after the frames they cover.
class QBAudioBuffer {
public:
    /// A ring of `numFrames` frames taking writes of up to `maxWriteNumFrames` frames;
    /// a forward-only buffer keeps no played frames. Not on the render thread.
    QBAudioBuffer(std::uint32_t numFrames, std::uint32_t maxWriteNumFrames, bool forwardDirectionOnly);

    /// Empties the buffer; the file position becomes 0.
    void resetBuffer() noexcept;
    /// Moves the play position to file frame `position`, keeping the buffered span when the
    /// position lies inside it for that direction, else emptying the buffer.
    void resetBufferWithFilePosition(std::int64_t position, bool isReverse) noexcept;
    /// The file frame the play position stands for.
    std::int64_t currentFilePositionOfReadOffset() const noexcept;
    /// Where decoding continues in that direction: after the newest or at the oldest valid frame.
    std::int64_t nextFileReadPosition(bool isReverse) const noexcept;
    /// Frames playable from memory in that direction.
    std::uint32_t numFramesAvailableToRead(bool isReverse) const noexcept;
    /// Frames kept behind the play position for that direction.
    std::uint32_t numFramesCached(bool isReverse) const noexcept;
    /// Frames the feeder may add now.
    std::uint32_t numFramesAvailableToWrite(bool isReverse) const noexcept;
    /// Lowers `numFrames` to the free count and hands out the write area's two channels.
    std::array<float*, 2> writePointerWithNumFramesAvailableToWrite(std::uint32_t& numFrames, bool isReverse) noexcept;
    /// Commits `numFrames` frames of the write area: forwards after the newest valid frame,
    /// in reverse before the oldest.
    void didWriteNumFrames(std::uint32_t numFrames, bool isReverse) noexcept;
    /// Copies up to `numFrames` playable frames in file order into the two channels (all of
    /// them cleared first when fewer are playable) and moves the play position by the
    /// frames delivered, which it returns. Render thread safe.
    QB_REALTIME std::uint32_t readNumFrames(std::uint32_t numFrames, float* const channels[2], bool isReverse) noexcept;
    /// Moves the play position by `numFrames` in that direction. Render thread safe.
    QB_REALTIME void updateReadOffsetByNumFrames(std::uint32_t numFrames, bool isReverse) noexcept;
    /// Moves the play position when fewer than the playable frames are skipped; else NO.
    QB_REALTIME bool advanceReadOffsetByNumFrames(std::uint32_t numFrames, bool isReverse) noexcept;
    /// Drops played frames beyond the cache size.
    void truncateCache(bool isReverse) noexcept;
    bool isEmpty() const noexcept;

    std::uint32_t length() const noexcept { return std::uint32_t(m_length); }
    std::uint32_t maxCacheSize() const noexcept { return std::uint32_t(m_maxCacheSize); }

private:
    std::int32_t wrap(std::int64_t index) const noexcept;
    QB_REALTIME void copyOut(std::int32_t from, std::uint32_t count, float* const channels[2]) const noexcept;

    std::array<std::vector<float>, 2> m_renderBuffer;
    std::array<std::vector<float>, 2> m_wrapAroundWriteBuffer;
    const std::int32_t m_length;
    const std::int32_t m_maxCacheSize;
    const std::int32_t m_defaultDiskReadSize;
    std::atomic<std::int32_t> m_readOffset{0};
    std::atomic<std::int32_t> m_lowValidOffset{0};
    std::atomic<std::int32_t> m_highValidOffset{0};
    std::atomic<std::int64_t> m_filePositionOfReadOffset{0};
};
