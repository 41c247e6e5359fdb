#pragma once
#include <cstdint>

namespace platform {

/// The bits of the action word passed with every render call and render notification.
struct RenderFlags {
    /// The notification runs before the unit renders.
    static constexpr std::uint32_t preRender = 1u << 2;
    /// The notification runs after the unit rendered.
    static constexpr std::uint32_t postRender = 1u << 3;
    /// The rendered buffers hold silence only; consumers may skip them.
    static constexpr std::uint32_t outputIsSilence = 1u << 4;
};

}  // namespace platform
