/*
 * Owns one block of floats and keeps its fixed capacity apart from the size in use: allocate() and
 * release() deal with the heap, while grow() only moves the size within the capacity.
 */
#include "Classes/effects/engine/SBSampleBuffer.h"

#include "Classes/effects/engine/SBAlignedAllocate.h"

#include <algorithm>
#include <cstdlib>

SBSampleBuffer::~SBSampleBuffer()
{
    release();
}

bool SBSampleBuffer::allocate(std::uint32_t frames)
{
    release();
    const std::size_t bytes = std::size_t{frames} * sizeof(float);
    void* storage = m_alignment == Alignment::sixteenBytes ? SBAlignedAllocate(bytes, 16) : std::malloc(bytes);
    // malloc may answer null for zero bytes, which is no failure.
    if (!storage && frames != 0) return false;
    m_data = static_cast<float*>(storage);
    m_capacity = m_size = frames;
    clear();
    return true;
}

QB_REALTIME std::uint32_t SBSampleBuffer::grow(std::uint32_t frames) noexcept
{
    m_size = std::min(frames, m_capacity);
    return m_size;
}

QB_REALTIME void SBSampleBuffer::clear() noexcept
{
    if (m_data) std::fill(m_data, m_data + m_size, 0.0f);
}

void SBSampleBuffer::release() noexcept
{
    // Each allocator needs its own free.
    if (m_alignment == Alignment::sixteenBytes)
        SBAlignedFree(m_data);
    else
        std::free(m_data);
    m_data = nullptr;
    m_capacity = m_size = 0;
}
