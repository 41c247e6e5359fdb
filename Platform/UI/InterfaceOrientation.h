#pragma once
#include "Platform/UI/Size.h"

#include <cstdint>

namespace platform {

/// Which way up the screen's content stands. A desktop window has no sensor: it counts as
/// portrait while taller than wide and as landscape otherwise.
enum class InterfaceOrientation : std::int64_t {
    unknown = 0,
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeLeft = 3,
    landscapeRight = 4,
};

constexpr bool isPortrait(InterfaceOrientation orientation) noexcept
{
    return orientation == InterfaceOrientation::portrait || orientation == InterfaceOrientation::portraitUpsideDown;
}

constexpr bool isLandscape(InterfaceOrientation orientation) noexcept
{
    return orientation == InterfaceOrientation::landscapeLeft || orientation == InterfaceOrientation::landscapeRight;
}

/// The orientation of a window of `size`: portrait while taller than wide; none while empty.
constexpr InterfaceOrientation interfaceOrientationForSize(Size size) noexcept
{
    if (size.width <= 0.0 || size.height <= 0.0) return InterfaceOrientation::unknown;
    return size.height > size.width ? InterfaceOrientation::portrait : InterfaceOrientation::landscapeLeft;
}

}  // namespace platform
