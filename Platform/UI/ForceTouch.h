#pragma once
#include "Platform/Foundation/Export.h"

namespace platform {

/// Whether the pointer can peek at a list's rows and press through them, so that screens offer
/// their peeks and press-and-slide scrubbing. Any pointer of a window can (it holds a row to
/// peek); the window host reports it once it shows, a test sets it; unavailable until then.
/// Main thread.
class PLATFORM_API ForceTouch {
public:
    ForceTouch() = delete;

    static bool isAvailable() noexcept;
    static void setAvailable(bool available) noexcept;
};

}  // namespace platform
