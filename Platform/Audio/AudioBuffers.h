#pragma once
#include "Platform/Audio/ChannelBuffer.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"

#include <array>
#include <cstdint>

namespace platform {

/// A list of up to eight buffers of 32-bit float samples that render code fills in place;
/// the engine uses one mono buffer per channel. It points at memory it does not own, is
/// trivially copyable and never allocates, so render code passes it around freely.
class PLATFORM_API AudioBuffers {
public:
    static constexpr std::uint32_t kMaxBuffers = 8;

    AudioBuffers() noexcept = default;

    /// Number of buffers in use; at most kMaxBuffers.
    std::uint32_t count() const noexcept { return _count; }
    /// Sets the number of buffers in use, clamped to kMaxBuffers.
    void setCount(std::uint32_t count) noexcept { _count = count < kMaxBuffers ? count : kMaxBuffers; }

    ChannelBuffer& operator[](std::uint32_t index) noexcept { return _buffers[index]; }
    const ChannelBuffer& operator[](std::uint32_t index) const noexcept { return _buffers[index]; }
    /// The samples of buffer `index`.
    float* channel(std::uint32_t index) const noexcept { return _buffers[index].samples(); }

    /// Frames the first buffer holds by its byte size (0 without buffers).
    QB_REALTIME std::uint32_t frameCount() const noexcept;
    /// Sets every buffer's byte size to `frames` frames of its channels. Render-thread safe.
    QB_REALTIME void setFrameCount(std::uint32_t frames) noexcept;
    /// Clears every buffer over its byte size. Render-thread safe.
    QB_REALTIME void zero() noexcept;
    /// Clears every buffer from frame `frame` to its end. Render-thread safe.
    QB_REALTIME void zeroFrom(std::uint32_t frame) noexcept;

private:
    std::uint32_t _count = 0;
    std::array<ChannelBuffer, kMaxBuffers> _buffers{};
};

}  // namespace platform
