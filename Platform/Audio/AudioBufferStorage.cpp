/*
 * Cuts one zeroed allocation into consecutive mono channels and hands out shortened views of it.
 */
#include "Platform/Audio/AudioBufferStorage.h"

#include <algorithm>

namespace platform {

AudioBufferStorage::AudioBufferStorage(std::uint32_t channels, std::uint32_t frames)
    : _samples(std::size_t(std::min(channels, AudioBuffers::kMaxBuffers)) * frames, 0.0f), _frames(frames)
{
    // Clamps as the allocation did, so each channel fits: with 512 frames, channel 2 starts at
    // sample 1024.
    _buffers.setCount(channels);
    for (std::uint32_t c = 0; c < _buffers.count(); ++c) {
        _buffers[c].channelCount = 1;
        _buffers[c].data = _samples.data() + std::size_t(c) * frames;
    }
    _buffers.setFrameCount(frames);
}

QB_REALTIME AudioBuffers AudioBufferStorage::sized(std::uint32_t frames) const noexcept
{
    AudioBuffers copy = _buffers;
    copy.setFrameCount(std::min(frames, _frames));
    return copy;
}

}  // namespace platform
