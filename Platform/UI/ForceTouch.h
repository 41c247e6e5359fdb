#pragma once
#include "Platform/Foundation/Export.h"

namespace platform {

/// Whether the touch screen tells how hard it is pressed, so that screens may offer their
/// press-and-slide gestures. A desktop's pointer tells nothing: unavailable unless the window
/// host (or a test) reports such a screen. Main thread.
class PLATFORM_API ForceTouch {
public:
    ForceTouch() = delete;

    static bool isAvailable() noexcept;
    static void setAvailable(bool available) noexcept;
};

}  // namespace platform
