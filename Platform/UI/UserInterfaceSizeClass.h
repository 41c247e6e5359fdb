#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>

namespace platform {

class View;

/// How much room a screen has across: little (the program shares the screen with others), or
/// the usual.
enum class UserInterfaceSizeClass : std::uint8_t { compact, regular };

/// Windows narrower than this, in points, are compact across: too narrow to keep a popover of
/// the usual 320 points beside the screen it comes from.
inline constexpr double kCompactWidthLimit = 640.0;

/// Compact while `view`'s window is narrower than `kCompactWidthLimit`; regular in a wider
/// window and out of any window. Main thread.
PLATFORM_API UserInterfaceSizeClass horizontalSizeClassOf(const View& view);

}  // namespace platform
