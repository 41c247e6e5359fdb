/*
 * Keeps the stream in one contiguous store, so each window can go to the delegate as a plain
 * pointer with no wrapping. The public call splits its block into pieces; appendFitting puts each
 * piece behind the pending samples, then hands over the windows it completes, moving the start on
 * by one hop each time.
 */
#include "Classes/dsp/CWOverlapBufferProcessor.h"

#include "Classes/dsp/CWOverlapBufferProcessorDelegate.h"
#include "Platform/Foundation/Assert.h"

#include <algorithm>
#include <cstring>

CWOverlapBufferProcessor::CWOverlapBufferProcessor(std::int32_t size, std::int32_t nonOverlapSize)
    : m_storage(static_cast<std::size_t>(kStorageSize), 0.0f), m_size(size), m_nonOverlapSize(nonOverlapSize)
{
    QB_ASSERT(size > 0 && size <= kStorageSize / 2);
    QB_ASSERT(nonOverlapSize > 0 && nonOverlapSize <= size);
}

void CWOverlapBufferProcessor::processNextChunkBufferLengthWithDelegate(const float* chunk, std::int32_t bufferLength,
                                                                      CWOverlapBufferProcessorDelegate& delegate)
{
    if (chunk == nullptr || bufferLength <= 0) return;
    // Fewer than one window is ever kept, so pieces of this length always fit behind it; a
    // longer block is taken piece by piece instead of overrunning the store.
    const std::int32_t piece = kStorageSize - m_size;
    for (std::int32_t offset = 0; offset < bufferLength; offset += piece)
        appendFitting(chunk + offset, std::min(piece, bufferLength - offset), delegate);
}

void CWOverlapBufferProcessor::appendFitting(const float* samples, std::int32_t count,
                                             CWOverlapBufferProcessorDelegate& delegate)
{
    if (m_occupied + count > kStorageSize) {
        // Only the pending samples move to the front; memmove is needed because the two ranges may
        // overlap.
        const std::int32_t kept = m_occupied - m_startIndex;
        std::memmove(m_storage.data(), m_storage.data() + m_startIndex, static_cast<std::size_t>(kept) * sizeof(float));
        m_occupied = kept;
        m_startIndex = 0;
    }
    std::memcpy(m_storage.data() + m_occupied, samples, static_cast<std::size_t>(count) * sizeof(float));
    m_occupied += count;
    // With size 4 and hop 2, five samples give one window at 0 and leave three pending from index
    // 2. The hop must not exceed the size, or the start could pass m_occupied and make `kept`
    // negative.
    while (m_occupied >= m_startIndex + m_size) {
        delegate.cwOverlapBufferProcessorHasNewChunk(*this, m_storage.data() + m_startIndex);
        m_startIndex += m_nonOverlapSize;
    }
}
