#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <string>

namespace platform {

/// Marks files that backups should leave out. Linux has no single flag for this, so a file
/// gets both marks that exist: the file system's "no dump" flag (honoured by dump, and by
/// borg and bsdtar when asked to) and the freedesktop extended attribute
/// "user.xdg.robots.backup" = "false". Stateless; any thread but the render thread (blocking
/// file-system calls).
class PLATFORM_API BackupExclusion {
public:
    BackupExclusion() = delete;

    /// The extended attribute of the freedesktop convention.
    static constexpr const char* kAttributeName = "user.xdg.robots.backup";

    /// Sets both marks on the file or folder at `path`. Succeeds when at least one could be
    /// set (file systems support one, the other or both); the error names the path and both
    /// faults otherwise.
    static VoidResult exclude(const std::string& path);
    /// Whether either mark is set.
    static bool isExcluded(const std::string& path);
    /// Whether the "no dump" flag is set.
    static bool hasNoDumpFlag(const std::string& path);
    /// Whether the extended attribute says "false".
    static bool hasRobotsAttribute(const std::string& path);
};

}  // namespace platform
