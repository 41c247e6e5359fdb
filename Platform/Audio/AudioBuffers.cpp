/*
 * Converts between frames and byte sizes and clears samples; byteSize is the stored length, so
 * setFrameCount decides how far the clearing reaches.
 */
#include "Platform/Audio/AudioBuffers.h"

#include <cstring>

namespace platform {

QB_REALTIME std::uint32_t AudioBuffers::frameCount() const noexcept
{
    if (_count == 0) return 0;
    const ChannelBuffer& first = _buffers[0];
    // Guards the division against a buffer without channels.
    return first.channelCount == 0 ? 0 : first.sampleCount() / first.channelCount;
}

QB_REALTIME void AudioBuffers::setFrameCount(std::uint32_t frames) noexcept
{
    // 512 mono frames give 2048 bytes; the data pointers stay untouched.
    for (std::uint32_t i = 0; i < _count; ++i)
        _buffers[i].byteSize = frames * _buffers[i].channelCount * static_cast<std::uint32_t>(sizeof(float));
}

QB_REALTIME void AudioBuffers::zero() noexcept
{
    for (std::uint32_t i = 0; i < _count; ++i)
        if (_buffers[i].data) std::memset(_buffers[i].data, 0, _buffers[i].byteSize);
}

QB_REALTIME void AudioBuffers::zeroFrom(std::uint32_t frame) noexcept
{
    for (std::uint32_t i = 0; i < _count; ++i) {
        ChannelBuffer& buffer = _buffers[i];
        const std::uint32_t first = frame * buffer.channelCount;
        // Skipping here also keeps the unsigned subtraction below from wrapping.
        if (!buffer.data || first >= buffer.sampleCount()) continue;
        std::memset(buffer.samples() + first, 0, (buffer.sampleCount() - first) * sizeof(float));
    }
}

}  // namespace platform
