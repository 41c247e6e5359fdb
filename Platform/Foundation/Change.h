#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

/// What an observer asks to be told.
enum class Observe : std::uint8_t {
    none = 0,
    newValue = 1,   ///< the value after the change
    oldValue = 2,   ///< the value before the change, read when the change was announced
    initial = 4,    ///< one notice with the current value, inside the add call
    prior = 8,      ///< one notice before the change as well as the one after
};
constexpr Observe operator|(Observe a, Observe b) noexcept
{
    return static_cast<Observe>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool hasOption(Observe options, Observe option) noexcept
{
    return (static_cast<std::uint8_t>(options) & static_cast<std::uint8_t>(option)) != 0;
}

/// How an observed value changed: set as a whole, or elements inserted, removed or replaced
/// at indexes of an ordered to-many value.
enum class ChangeKind : std::uint8_t { setting = 1, insertion, removal, replacement };

/// One notice to an observer.
struct PLATFORM_API Change {
    ChangeKind kind = ChangeKind::setting;
    Value newValue;                      ///< for insertions and replacements: the new elements
    Value oldValue;                      ///< for removals and replacements: the old elements
    std::vector<std::size_t> indexes;    ///< of an indexed change, in ascending order
    bool isPrior = false;                ///< the notice sent before the change

    const Value& newVal() const noexcept { return newValue; }
    const Value& oldVal() const noexcept { return oldValue; }
};

}  // namespace platform
