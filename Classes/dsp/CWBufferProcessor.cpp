/*
 * Regroups blocks of any length into fixed-size chunks. A partial chunk waits in m_storage between
 * calls, with m_freeCount telling how much it lacks; whole chunks inside a block go to the
 * delegate without a copy.
 */
#include "Classes/dsp/CWBufferProcessor.h"

#include "Classes/dsp/CWBufferProcessorDelegate.h"
#include "Platform/Foundation/Assert.h"

#include <algorithm>
#include <cstring>

CWBufferProcessor::CWBufferProcessor(std::int32_t size)
    : m_storage(static_cast<std::size_t>(std::max(size, 1)), 0.0f), m_size(size), m_freeCount(size)
{
    QB_ASSERT(size > 0);
}

void CWBufferProcessor::processNextChunkBufferLengthWithDelegate(const float* chunk, std::int32_t bufferLength,
                                                               CWBufferProcessorDelegate& delegate)
{
    if (chunk == nullptr || bufferLength <= 0) return;
    std::int32_t used = 0;
    if (m_freeCount < m_size) {
        // Complete the waiting chunk first.
        used = std::min(m_freeCount, bufferLength);
        std::memcpy(m_storage.data() + (m_size - m_freeCount), chunk, static_cast<std::size_t>(used) * sizeof(float));
        m_freeCount -= used;
        if (m_freeCount > 0) return;
        delegate.cwBufferProcessorHasNewChunk(*this, m_storage.data());
        // Reset only after the callback, so freeCount() reads 0 while the delegate handles a
        // completed waiting chunk.
        m_freeCount = m_size;
    }
    for (; bufferLength - used >= m_size; used += m_size) delegate.cwBufferProcessorHasNewChunk(*this, chunk + used);
    const std::int32_t rest = bufferLength - used;
    // The rest is shorter than a chunk. With size 1024, 24 free and 2100 samples arriving, 24
    // complete the waiting chunk, 2048 go straight through and 28 stay, leaving 996 free.
    std::memcpy(m_storage.data(), chunk + used, static_cast<std::size_t>(rest) * sizeof(float));
    m_freeCount = m_size - rest;
}
