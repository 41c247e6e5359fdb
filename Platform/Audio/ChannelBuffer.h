#pragma once
#include <cstdint>

namespace platform {

/// One buffer of a buffer list: its channel count, its size in bytes and its samples
/// (32-bit float). Not owning; a plain value that render code copies freely.
struct ChannelBuffer {
    std::uint32_t channelCount = 1;
    std::uint32_t byteSize = 0;
    void* data = nullptr;

    /// The samples as floats.
    float* samples() const noexcept { return static_cast<float*>(data); }
    /// The number of float samples the byte size covers (all channels together).
    std::uint32_t sampleCount() const noexcept { return byteSize / sizeof(float); }
};

}  // namespace platform
