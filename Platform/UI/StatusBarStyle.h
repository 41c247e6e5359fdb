#pragma once

#include <cstdint>

namespace platform {

/// How the system's status line over a screen is drawn where the platform draws one: dark
/// text for light screens, or light text for dark ones. A desktop window has no such line;
/// screens still say which they want, for the platforms that do.
enum class StatusBarStyle : std::int64_t {
    darkContent = 0,
    lightContent = 1,
};

}  // namespace platform
