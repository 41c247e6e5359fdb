#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Where the user picks one file to open, of the kinds named by their file-name extensions
/// ("mp3", "m4a", …): the desktop's file dialog (DesktopFileChooser). Where the desktop has
/// none, it picks nothing and says so in one log line (files still come through the command
/// line and drops on the window). Tests install a chooser that picks the path. Class
/// operations only; main thread.
class PLATFORM_API OpenPanel {
public:
    /// The full path the user picked among files with one of the extensions, or none when the
    /// user cancelled.
    using Chooser = std::function<std::optional<std::string>(const std::vector<std::string>& extensions)>;
    using Completion = std::function<void(std::optional<std::string> path)>;

    OpenPanel() = delete;

    /// Asks for a file titled `title`; `completion` gets the pick: at once from an installed
    /// chooser or when there is no dialog, else once the user answered the dialog.
    static void chooseFile(const std::string& title, const std::vector<std::string>& extensions, Completion completion);
    /// Gives the chooser that was installed; an empty one restores the desktop's dialog.
    static Chooser setChooser(Chooser chooser);
};

}  // namespace platform
