#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

/// Where the user saves a copy of a file. The desktop build has no save dialog yet: it picks a
/// free name for the file in the user's download folder (else the home folder), adding " 2",
/// " 3" … before the extension while the name is taken. Tests install a chooser that picks the
/// path. Class operations only; main thread.
class PLATFORM_API SavePanel {
public:
    /// The full path to save to for a suggested file name, or none when the user cancelled.
    using Chooser = std::function<std::optional<std::string>(const std::string& suggestedName)>;

    SavePanel() = delete;

    static std::optional<std::string> choosePath(const std::string& suggestedName);
    /// Gives the chooser that was installed; an empty one restores the default.
    static Chooser setChooser(Chooser chooser);
    /// A name in `folder` for `fileName` that no file has yet.
    static std::string freePathIn(const std::string& folder, const std::string& fileName);
};

}  // namespace platform
