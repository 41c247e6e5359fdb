#pragma once
#include <cstdint>

namespace platform {

/// Where the application stands with the user: in front with the focus, visible without it,
/// or out of sight (minimised).
enum class ApplicationState : std::uint8_t { active, inactive, background };

}  // namespace platform
