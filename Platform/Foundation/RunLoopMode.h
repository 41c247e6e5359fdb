#pragma once

#include <cstdint>

namespace platform {

/// The modes a run loop runs in and that timers and sources are added for. A loop runs in
/// `defaultMode` or `tracking` (while a touch or drag is tracked); a timer or source added for
/// `common` takes part in both.
enum class RunLoopMode : std::uint8_t {
    defaultMode = 1,
    tracking = 2,
    common = defaultMode | tracking,
};

/// Whether something added for `added` takes part while a loop runs in `running`.
constexpr bool runLoopModeIncludes(RunLoopMode added, RunLoopMode running) noexcept
{
    return (static_cast<std::uint8_t>(added) & static_cast<std::uint8_t>(running)) != 0;
}

/// The union of two mode sets, for a timer added in several modes.
constexpr RunLoopMode runLoopModeUnion(RunLoopMode a, RunLoopMode b) noexcept
{
    return static_cast<RunLoopMode>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

}  // namespace platform
