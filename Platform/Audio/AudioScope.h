#pragma once
#include <cstdint>

namespace platform {

/// Which side of a unit a property or parameter addresses: the unit as a whole, one of its
/// input elements (buses) or one of its output elements.
enum class AudioScope : std::uint8_t { global, input, output };

}  // namespace platform
