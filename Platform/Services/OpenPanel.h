#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Where the user picks one file to open, of the kinds named by their file-name extensions
/// ("mp3", "m4a", …). The desktop build has no file dialog yet: without a chooser installed it
/// picks nothing and says so in one log line (files still come through the command line and
/// drops on the window). Tests install a chooser that picks the path. Class operations only;
/// main thread.
class PLATFORM_API OpenPanel {
public:
    /// The full path the user picked among files with one of the extensions, or none when the
    /// user cancelled.
    using Chooser = std::function<std::optional<std::string>(const std::vector<std::string>& extensions)>;

    OpenPanel() = delete;

    static std::optional<std::string> chooseFile(const std::vector<std::string>& extensions);
    /// Gives the chooser that was installed; an empty one restores the default.
    static Chooser setChooser(Chooser chooser);
};

}  // namespace platform
