#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Size.h"

namespace platform {

/// The screen the main window is on, as the views see it: its scale (pixels per point), size
/// in points and maximum frame rate. Until a window is shown they come from the device
/// profile; the window host reports the real screen. Main thread.
class PLATFORM_API Screen {
public:
    Screen() = delete;

    static double mainScale();
    static Size mainSize();
    /// Frames per second the screen shows at most.
    static int mainMaximumFramesPerSecond();
    /// The window host reports the screen it shows the main window on; a rate of 0 or less
    /// (a desktop that tells none) counts as 60.
    static void setMain(double scale, Size size, int maximumFramesPerSecond = 60);
};

}  // namespace platform
