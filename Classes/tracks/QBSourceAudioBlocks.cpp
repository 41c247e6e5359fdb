/*
 * Collects planar decoded frames into one interleaved buffer per slot. beginSlot chooses and
 * empties the slot, each decoder callback then appends to it, and buffers gives a view of what has
 * gathered there. Nothing here locks, so filling and reading the same slot must be kept apart by
 * the callers.
 */
#include "Classes/tracks/QBSourceAudioBlocks.h"

#include <algorithm>

QBSourceAudioBlocks::QBSourceAudioBlocks(double sampleRate, std::uint32_t channelCount, std::size_t slotCount,
                                         std::uint32_t framesPerSlot)
    : m_sampleRate(sampleRate), m_channelCount(std::clamp<std::uint32_t>(channelCount, 1, platform::AudioBuffers::kMaxBuffers)),
      m_slackFrames(std::max<std::uint32_t>(framesPerSlot / 4, 1024)), m_slots(slotCount)
{
    for (Slot& slot : m_slots)
        slot.samples.resize(std::size_t(framesPerSlot) * m_channelCount);
}

void QBSourceAudioBlocks::beginSlot(std::size_t slot)
{
    m_current = slot;
    // Only the count is reset; the samples keep their storage, so later blocks reuse it without
    // allocating.
    m_slots[slot].frames = 0;
}

platform::AudioBuffers QBSourceAudioBlocks::buffers(std::size_t index) const
{
    const Slot& slot = m_slots[index];
    platform::AudioBuffers buffers;
    buffers.setCount(1);
    buffers[0].channelCount = m_channelCount;
    // The view borrows the slot's memory, so it holds only until that slot grows or is refilled.
    buffers[0].data = const_cast<float*>(slot.samples.data());
    buffers.setFrameCount(slot.frames);
    return buffers;
}

void QBSourceAudioBlocks::readerDecodedSourceFrames(const float* const* channels, std::uint32_t channelCount,
                                                    std::uint32_t frames, double sampleRate)
{
    if (frames == 0 || channelCount == 0)
        return;
    if (sampleRate != m_sampleRate) {
        m_droppedFrames += frames;
        return;
    }
    Slot& slot = m_slots[m_current];
    const std::size_t needed = (std::size_t(slot.frames) + frames) * m_channelCount;
    // With 2 channels, 4096 frames per slot and 4000 held, 500 more need 9000 floats against 8192,
    // so the slot grows to 9000 + 1024 * 2 = 11048. The slack spares the next callbacks a resize.
    if (slot.samples.size() < needed)
        slot.samples.resize(needed + std::size_t(m_slackFrames) * m_channelCount);
    float* out = slot.samples.data() + std::size_t(slot.frames) * m_channelCount;
    // Channels beyond those the frames came with take their last (a mono file's one).
    const float* from[platform::AudioBuffers::kMaxBuffers] = {};
    for (std::uint32_t c = 0; c < m_channelCount; ++c)
        from[c] = channels[std::min(c, channelCount - 1)];
    if (m_channelCount == 2) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            *out++ = from[0][i];
            *out++ = from[1][i];
        }
    } else {
        for (std::uint32_t i = 0; i < frames; ++i)
            for (std::uint32_t c = 0; c < m_channelCount; ++c)
                *out++ = from[c][i];
    }
    slot.frames += frames;
}
