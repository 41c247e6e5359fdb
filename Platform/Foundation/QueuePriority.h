#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

/// The priority of a queue's work on the worker pool: higher classes are taken first.
/// `low` serves what the program calls "utility" work.
enum class QueuePriority : std::uint8_t { high, standard, low, background };

/// The number of priority classes.
inline constexpr std::size_t kQueuePriorityCount = 4;

}  // namespace platform
