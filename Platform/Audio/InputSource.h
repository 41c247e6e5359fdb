#pragma once
#include "Platform/Audio/RenderCallback.h"

#include <cstdint>

namespace platform {

class AudioProcessor;

/// What feeds one input element of a unit: nothing, an output element of another unit, or a
/// render callback. A plain value that the graph copies into the unit between cycles.
struct InputSource {
    enum class Kind : std::uint8_t { none, connection, callback };

    Kind kind = Kind::none;
    AudioProcessor* source = nullptr;   // borrowed; the graph keeps it alive while connected
    std::uint32_t sourceBus = 0;
    RenderCallback callback;

    static InputSource connection(AudioProcessor* unit, std::uint32_t bus) noexcept
    {
        return {Kind::connection, unit, bus, {}};
    }
    static InputSource renderCallback(RenderCallback callback) noexcept { return {Kind::callback, nullptr, 0, callback}; }
};

}  // namespace platform
