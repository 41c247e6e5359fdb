#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>
#include <string>

namespace platform {

/// Hands a local file to the desktop so that the user opens it in another program ("open
/// with"): through the desktop portal's file opener, which asks the user for the program, else
/// through xdg-open. Only existing regular files are handed over; the path goes as one
/// argument, never through a shell. Class operations only; main thread.
class PLATFORM_API FileOpener {
public:
    /// Opens one checked file; says whether a program took it.
    using Launcher = std::function<bool(const std::string& path)>;

    FileOpener() = delete;

    /// Whether `path` was handed over; false when it is no regular file or when nothing on the
    /// desktop can open files (one "Warning: " line then).
    static bool openWith(const std::string& path);
    /// Replaces what opens checked files (tests install a fake); an empty launcher restores the
    /// desktop's. Gives the launcher that was installed.
    static Launcher setLauncher(Launcher launcher);
};

}  // namespace platform
