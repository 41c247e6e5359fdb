/*
 * Keeps track of which file frames one decoded window holds and copies from it. The owner fills
 * the list, then reports count and position; lookups rely on that report alone.
 */
#include "Classes/QBFilePlayer/QBAudioBufferListCache.h"

#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"

#include <algorithm>

QBAudioBufferListCache::QBAudioBufferListCache(std::uint32_t size) : m_audioBufferList(2, size), m_size(size) {}

void QBAudioBufferListCache::didReadNumFramesAtPosition(std::uint32_t numFrames, std::int64_t position) noexcept
{
    // Never claim more frames than the window can hold.
    m_numberFrames = std::min(numFrames, m_size);
    m_startFrameInFile = position;
}

// The window is half open: with 512 frames from 1000, position 1200 gives 312 and position 1512
// gives 0.
std::int64_t QBAudioBufferListCache::numFramesAvailableToReadAtPosition(std::int64_t position) const noexcept
{
    if (position < m_startFrameInFile) return 0;
    const std::int64_t end = m_startFrameInFile + m_numberFrames;
    return position < end ? end - position : 0;
}

void QBAudioBufferListCache::copyFromCachedPositionNumFramesIntoDestinationBuffer(
    std::int64_t position, std::uint32_t& numFrames, platform::AudioBuffers& destination) noexcept
{
    // Clamping comes first, so a miss returns before the destination's frame count is changed.
    numFrames = std::uint32_t(std::min<std::int64_t>(numFrames, numFramesAvailableToReadAtPosition(position)));
    if (numFrames == 0) return;
    destination.setFrameCount(numFrames);
    DJAudioBufferCopyFrames(m_audioBufferList.buffers(), destination, std::uint32_t(position - m_startFrameInFile), 0,
                            numFrames);
}
