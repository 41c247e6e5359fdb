#pragma once
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <vector>

namespace platform {

/// Owns zero-filled memory for a list of mono float buffers and hands it out as
/// AudioBuffers. Made and sized outside the render thread; its owner keeps it for as long as
/// render code may use the buffers.
class PLATFORM_API AudioBufferStorage {
public:
    AudioBufferStorage() = default;
    /// `channels` mono buffers of `frames` frames each (channels at most kMaxBuffers).
    AudioBufferStorage(std::uint32_t channels, std::uint32_t frames);
    AudioBufferStorage(const AudioBufferStorage&) = delete;
    AudioBufferStorage& operator=(const AudioBufferStorage&) = delete;
    AudioBufferStorage(AudioBufferStorage&&) noexcept = default;
    AudioBufferStorage& operator=(AudioBufferStorage&&) noexcept = default;

    /// The list, byte sizes as last set; render-thread safe.
    AudioBuffers& buffers() noexcept { return _buffers; }
    /// A copy of the list with every buffer sized to `frames` (at most the capacity).
    QB_REALTIME AudioBuffers sized(std::uint32_t frames) const noexcept;
    std::uint32_t channelCount() const noexcept { return _buffers.count(); }
    std::uint32_t frameCapacity() const noexcept { return _frames; }

private:
    std::vector<float> _samples;
    std::uint32_t _frames = 0;
    AudioBuffers _buffers;
};

}  // namespace platform
