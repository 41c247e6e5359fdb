/*
 * Keeps a stretch of decoded audio in a circular store described by three wrapped offsets: the
 * oldest valid frame, the play position and the frame after the newest one. A writer asks for the
 * flat write area, fills it, then commits it with didWriteNumFrames, which copies it to the edge
 * that the direction extends. Reading moves the play offset and its file frame by the same step,
 * so the file positions of both edges follow from their distances to it. truncateCache pulls in
 * the edge behind the play position, which gives the writer room again.
 */
#include "Classes/QBFilePlayer/QBAudioBuffer.h"

#include <algorithm>
#include <cstring>

// With numFrames 100 and maxWriteNumFrames 20 the cache is (100 − 20) / 2 = 40 frames, half of the
// 80 that may be valid, so the other half is left for frames still to play.
QBAudioBuffer::QBAudioBuffer(std::uint32_t numFrames, std::uint32_t maxWriteNumFrames, bool forwardDirectionOnly)
    : m_length(std::int32_t(numFrames)),
      m_maxCacheSize(forwardDirectionOnly ? 0 : (std::int32_t(numFrames) - std::int32_t(maxWriteNumFrames)) / 2),
      m_defaultDiskReadSize(std::int32_t(maxWriteNumFrames))
{
    QB_ASSERT(maxWriteNumFrames < numFrames);
    for (auto& channel : m_renderBuffer) channel.assign(numFrames, 0.0f);
    for (auto& channel : m_wrapAroundWriteBuffer) channel.assign(maxWriteNumFrames, 0.0f);
}

std::int32_t QBAudioBuffer::wrap(std::int64_t index) const noexcept
{
    // The % operator keeps the sign of the index, so a step back over offset 0 has to be lifted:
    // with a length of 100, index −5 gives −5 and then 95, while 105 gives 5.
    const std::int64_t wrapped = index % m_length;
    return std::int32_t(wrapped < 0 ? wrapped + m_length : wrapped);
}

void QBAudioBuffer::resetBuffer() noexcept
{
    m_readOffset.store(0, std::memory_order_relaxed);
    m_lowValidOffset.store(0, std::memory_order_relaxed);
    m_highValidOffset.store(0, std::memory_order_release);
    m_filePositionOfReadOffset.store(0, std::memory_order_release);
}

bool QBAudioBuffer::isEmpty() const noexcept
{
    return m_readOffset.load(std::memory_order_acquire) == 0 && m_lowValidOffset.load(std::memory_order_acquire) == 0 &&
           m_highValidOffset.load(std::memory_order_acquire) == 0;
}

std::int64_t QBAudioBuffer::currentFilePositionOfReadOffset() const noexcept
{
    return m_filePositionOfReadOffset.load(std::memory_order_acquire);
}

std::uint32_t QBAudioBuffer::numFramesAvailableToRead(bool isReverse) const noexcept
{
    // Distances run around the ring: with a length of 100, the play offset at 90 and the newest
    // edge at 10, wrap(−80) leaves 20 frames to play forwards.
    const std::int32_t read = m_readOffset.load(std::memory_order_acquire);
    return isReverse ? std::uint32_t(wrap(read - m_lowValidOffset.load(std::memory_order_acquire)))
                     : std::uint32_t(wrap(m_highValidOffset.load(std::memory_order_acquire) - read));
}

std::uint32_t QBAudioBuffer::numFramesCached(bool isReverse) const noexcept
{
    // What is already played in one direction is what is still to play in the other.
    return numFramesAvailableToRead(!isReverse);
}

std::int64_t QBAudioBuffer::nextFileReadPosition(bool isReverse) const noexcept
{
    const std::int64_t position = currentFilePositionOfReadOffset();
    return isReverse ? position - numFramesAvailableToRead(true) : position + numFramesAvailableToRead(false);
}

std::uint32_t QBAudioBuffer::numFramesAvailableToWrite(bool) const noexcept
{
    const std::int32_t low = m_lowValidOffset.load(std::memory_order_acquire);
    const std::int32_t high = m_highValidOffset.load(std::memory_order_acquire);
    // No valid frame at all (empty, or everything played and trimmed away): the whole ring
    // but the write gap is free. Reading Lo == Hi as "no room" would stall the feeder.
    if (low == high) return std::uint32_t(m_length - m_defaultDiskReadSize);
    // With a length of 100, a write size of 20, the oldest frame at 10 and the newest edge at 60,
    // 50 frames are free and 30 of them may be written.
    const std::int32_t free = wrap(std::int64_t(low) - high);
    return free >= m_defaultDiskReadSize ? std::uint32_t(free - m_defaultDiskReadSize) : 0;
}

std::array<float*, 2> QBAudioBuffer::writePointerWithNumFramesAvailableToWrite(std::uint32_t& numFrames,
                                                                               bool isReverse) noexcept
{
    // One call hands out no more than the write area holds, even when the ring has more room.
    numFrames = std::min({numFrames, numFramesAvailableToWrite(isReverse), std::uint32_t(m_defaultDiskReadSize)});
    return {m_wrapAroundWriteBuffer[0].data(), m_wrapAroundWriteBuffer[1].data()};
}

void QBAudioBuffer::didWriteNumFrames(std::uint32_t numFrames, bool isReverse) noexcept
{
    const auto n = std::int32_t(std::min<std::uint32_t>(numFrames, std::uint32_t(m_defaultDiskReadSize)));
    if (n == 0) return;
    const std::int32_t start = isReverse ? wrap(std::int64_t(m_lowValidOffset.load(std::memory_order_relaxed)) - n)
                                         : m_highValidOffset.load(std::memory_order_relaxed);
    // A commit that runs over the end of the ring is split: 20 frames at offset 90 of 100 go to
    // 90–99 and 0–9, and the newest edge becomes 10. Without a wrap the second copy has length 0.
    const std::int32_t first = std::min(n, m_length - start);
    for (std::size_t c = 0; c < 2; ++c) {
        std::memcpy(m_renderBuffer[c].data() + start, m_wrapAroundWriteBuffer[c].data(), std::size_t(first) * sizeof(float));
        std::memcpy(m_renderBuffer[c].data(), m_wrapAroundWriteBuffer[c].data() + first,
                    std::size_t(n - first) * sizeof(float));
    }
    // The new edge is published only after the frames it covers.
    if (isReverse) m_lowValidOffset.store(start, std::memory_order_release);
    else m_highValidOffset.store(wrap(std::int64_t(start) + n), std::memory_order_release);
}

QB_REALTIME void QBAudioBuffer::copyOut(std::int32_t from, std::uint32_t count, float* const channels[2]) const noexcept
{
    const auto first = std::uint32_t(std::min<std::int64_t>(count, m_length - from));
    for (std::size_t c = 0; c < 2; ++c) {
        std::memcpy(channels[c], m_renderBuffer[c].data() + from, first * sizeof(float));
        std::memcpy(channels[c] + first, m_renderBuffer[c].data(), (count - first) * sizeof(float));
    }
}

QB_REALTIME std::uint32_t QBAudioBuffer::readNumFrames(std::uint32_t numFrames, float* const channels[2], bool isReverse) noexcept
{
    const std::uint32_t available = numFramesAvailableToRead(isReverse);
    if (available < numFrames)
        for (std::size_t c = 0; c < 2; ++c) std::memset(channels[c], 0, numFrames * sizeof(float));
    const std::uint32_t count = std::min(numFrames, available);
    if (count == 0) return 0;
    const std::int32_t read = m_readOffset.load(std::memory_order_relaxed);
    // In reverse the block that ends at the play offset is copied, still in file order; turning it
    // round is left to the caller.
    copyOut(isReverse ? wrap(std::int64_t(read) - count) : read, count, channels);
    updateReadOffsetByNumFrames(count, isReverse);
    return count;
}

QB_REALTIME void QBAudioBuffer::updateReadOffsetByNumFrames(std::uint32_t numFrames, bool isReverse) noexcept
{
    const std::int64_t step = isReverse ? -std::int64_t(numFrames) : std::int64_t(numFrames);
    m_readOffset.store(wrap(m_readOffset.load(std::memory_order_relaxed) + step), std::memory_order_release);
    // Unlike the offset, the file frame does not wrap; both must take the same step, or
    // nextFileReadPosition would point decoding at the wrong place.
    m_filePositionOfReadOffset.fetch_add(step, std::memory_order_acq_rel);
}

QB_REALTIME bool QBAudioBuffer::advanceReadOffsetByNumFrames(std::uint32_t numFrames, bool isReverse) noexcept
{
    // A skip of exactly the playable count is refused too, so a skip that succeeds leaves at least
    // one frame to play.
    if (numFrames >= numFramesAvailableToRead(isReverse)) return false;
    updateReadOffsetByNumFrames(numFrames, isReverse);
    return true;
}

void QBAudioBuffer::truncateCache(bool isReverse) noexcept
{
    // Only the side behind the play position is trimmed, so frames still to play survive. A cache
    // size of 0 moves that edge onto the play offset.
    if (numFramesCached(isReverse) <= std::uint32_t(m_maxCacheSize)) return;
    const std::int32_t read = m_readOffset.load(std::memory_order_acquire);
    if (isReverse) m_highValidOffset.store(wrap(std::int64_t(read) + m_maxCacheSize), std::memory_order_release);
    else m_lowValidOffset.store(wrap(std::int64_t(read) - m_maxCacheSize), std::memory_order_release);
}

void QBAudioBuffer::resetBufferWithFilePosition(std::int64_t position, bool isReverse) noexcept
{
    const std::int64_t current = currentFilePositionOfReadOffset();
    const std::int64_t low = current - numFramesAvailableToRead(true);
    const std::int64_t high = current + numFramesAvailableToRead(false);
    // The edge with nothing beyond it is left out: with frames 1000 to 1499 held, a jump to 1500
    // is outside forwards but inside in reverse, and 1000 is the other way round.
    const bool inside = isReverse ? (low < position && position <= high) : (low <= position && position < high);
    if (inside) {
        // The target is counted from the oldest frame: with that at offset 90 of 100 and file
        // frame 1000, position 1030 lands on wrap(120) = 20.
        m_readOffset.store(wrap(m_lowValidOffset.load(std::memory_order_relaxed) + (position - low)),
                           std::memory_order_release);
        m_filePositionOfReadOffset.store(position, std::memory_order_release);
        truncateCache(isReverse);
        return;
    }
    // Equal offsets mean that nothing is valid, so decoding starts at the position stored last.
    m_readOffset.store(0, std::memory_order_relaxed);
    m_lowValidOffset.store(0, std::memory_order_relaxed);
    m_highValidOffset.store(0, std::memory_order_release);
    m_filePositionOfReadOffset.store(position, std::memory_order_release);
}
