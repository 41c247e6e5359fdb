#include "Classes/tracks/QBSourceAudioBlocks.h"

#include <algorithm>

QBSourceAudioBlocks::QBSourceAudioBlocks(double sampleRate, std::uint32_t channelCount, std::size_t slotCount,
                                         std::uint32_t framesPerSlot)
    : m_sampleRate(sampleRate), m_channelCount(std::clamp<std::uint32_t>(channelCount, 1, platform::AudioBuffers::kMaxBuffers)),
      m_slots(slotCount)
{
    for (Slot& slot : m_slots) {
        slot.channels.assign(m_channelCount, std::vector<float>());
        for (std::vector<float>& channel : slot.channels)
            channel.reserve(framesPerSlot);
    }
}

void QBSourceAudioBlocks::beginSlot(std::size_t slot)
{
    m_current = slot;
    m_slots[slot].frames = 0;
}

platform::AudioBuffers QBSourceAudioBlocks::buffers(std::size_t index) const
{
    const Slot& slot = m_slots[index];
    platform::AudioBuffers buffers;
    buffers.setCount(m_channelCount);
    for (std::uint32_t c = 0; c < m_channelCount; ++c) {
        buffers[c].channelCount = 1;
        buffers[c].data = const_cast<float*>(slot.channels[std::min<std::size_t>(c, slot.channels.size() - 1)].data());
    }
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
    // The slot keeps as many channels as the frames come with: one for a mono file.
    const std::uint32_t held = std::min(channelCount, m_channelCount);
    if (slot.frames == 0)
        slot.channels.resize(held);
    const std::size_t start = slot.frames;
    for (std::uint32_t c = 0; c < slot.channels.size(); ++c) {
        std::vector<float>& channel = slot.channels[c];
        const float* from = channels[std::min(c, held - 1)];
        channel.resize(start);
        channel.insert(channel.end(), from, from + frames);
    }
    slot.frames += frames;
}
