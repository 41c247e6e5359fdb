#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// The desktop's own file dialog, through the file chooser of the desktop portal on the session
/// bus (GNOME, KDE and the other desktops each show theirs): one file to open, among files
/// whose names end in one of the extensions (either case). The answer comes as the main loop
/// turns: the picked file's full path, or none when the user cancelled, the dialog failed or
/// the pick is no local file of those kinds (said in one log line). Main thread.
class PLATFORM_API DesktopFileChooser {
public:
    using Completion = std::function<void(std::optional<std::string> path)>;

    DesktopFileChooser() = delete;

    /// Shows the dialog titled `title` over the window `parentWindow` names ("x11:<hex id>", or
    /// empty); false, and no completion, when no portal answers on the bus.
    static bool chooseFile(const std::string& title, const std::vector<std::string>& extensions, const std::string& parentWindow,
                           Completion completion);
    /// The full path of the local file `uri` names when it is absolute and its name ends in one
    /// of `extensions` (either case); none for anything else.
    static std::optional<std::string> acceptedPath(const std::string& uri, const std::vector<std::string>& extensions);
};

}  // namespace platform
