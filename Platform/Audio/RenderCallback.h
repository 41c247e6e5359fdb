#pragma once
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/RenderTime.h"
#include "Platform/Foundation/Status.h"

#include <cstdint>

namespace platform {

/// A function that renders `frames` frames into `io` for bus `bus` on the render thread; it
/// may set RenderFlags::outputIsSilence in `flags`. Must not allocate, wait or log.
using RenderFunction = Status (*)(void* context, std::uint32_t& flags, const RenderTime& time,
                                  std::uint32_t bus, std::uint32_t frames, AudioBuffers& io) noexcept;

/// A render function with the context it is called with. A plain value.
struct RenderCallback {
    RenderFunction function = nullptr;
    void* context = nullptr;

    explicit operator bool() const noexcept { return function != nullptr; }
    friend bool operator==(const RenderCallback&, const RenderCallback&) noexcept = default;
};

}  // namespace platform
