#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Size.h"

namespace platform {

/// The screen the main window is on, as the views see it: its scale (pixels per point) and
/// size in points. Until a window is shown they come from the device profile; the window
/// host reports the real screen. Main thread.
class PLATFORM_API Screen {
public:
    Screen() = delete;

    static double mainScale();
    static Size mainSize();
    /// The window host reports the screen it shows the main window on.
    static void setMain(double scale, Size size);
};

}  // namespace platform
