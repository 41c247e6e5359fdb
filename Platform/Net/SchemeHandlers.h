#pragma once
#include "Platform/Foundation/Export.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Which URL schemes the desktop has a program for, as its MIME-application associations
/// say: the "x-scheme-handler/<scheme>" entries of the `mimeapps.list` files (defaults, added
/// and removed associations, the current desktop's own lists first) and of the installed
/// programs' `mimeinfo.cache`. A handler counts only when its desktop entry is installed.
/// Reads the files on every lookup; a value type, any thread but the render thread.
class PLATFORM_API SchemeHandlers {
public:
    /// Looks in `configFolders` (most important first, e.g. $XDG_CONFIG_HOME, then
    /// $XDG_CONFIG_DIRS) and in the "applications" folder of each of `dataFolders` ($XDG_DATA_HOME,
    /// then $XDG_DATA_DIRS); `desktops` are the lower-case names of the current desktop.
    SchemeHandlers(std::vector<std::string> configFolders, std::vector<std::string> dataFolders,
                   std::vector<std::string> desktops);
    /// The folders the XDG environment variables name, with the standard defaults.
    static SchemeHandlers fromEnvironment();

    /// The desktop entry ("org.example.Player.desktop") that opens `scheme`, or none.
    std::optional<std::string> handlerFor(std::string_view scheme) const;

    const std::vector<std::string>& configFolders() const noexcept { return _configFolders; }
    const std::vector<std::string>& dataFolders() const noexcept { return _dataFolders; }

private:
    std::vector<std::string> associationFiles() const;
    bool isInstalled(const std::string& desktopEntry) const;

    std::vector<std::string> _configFolders;
    std::vector<std::string> _dataFolders;
    std::vector<std::string> _desktops;
};

}  // namespace platform
