#pragma once
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The program's read-only resources: a folder of images, interface files, strings tables,
/// presets and `Info.plist`. Lookups try per-device variants of a name first. The main bundle
/// is found once per process; lookups may run on any thread but the render thread (they ask
/// the file system).
class PLATFORM_API Bundle {
public:
    /// A bundle over the folder `resourcePath`.
    explicit Bundle(std::string resourcePath);

    /// The program's bundle: `$QUIB_BUNDLE` when set, else `Resources/` beside the executable,
    /// else `share/quib/Resources` under the installation prefix.
    static const Bundle& main();

    /// The bundle's folder.
    const std::string& resourcePath() const noexcept { return _resourcePath; }

    /// The path of the first existing file among the device variants of `name` (see
    /// `candidateNames`) with the extension `type`, inside `subfolder`. A `name` with an
    /// extension and an empty `type` is split at its last dot. None when no variant exists,
    /// and for names or sub-folders that would leave the bundle ("..", a leading "/").
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view subfolder, const DeviceProfile& device) const;
    /// The same for the process-wide device profile.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view subfolder = {}) const;
    /// The path of `name` with `type` exactly, without device variants.
    std::optional<std::string> pathForExactResource(std::string_view name, std::string_view type,
                                                    std::string_view subfolder = {}) const;
    /// Every file in `subfolder` (not below it) with the extension `type` (all files for an
    /// empty type), sorted; hidden files are left out.
    std::vector<std::string> pathsForResources(std::string_view type, std::string_view subfolder = {}) const;
    /// `Info.plist` read as a dictionary.
    Result<ValueDictionary> infoDictionary() const;

    /// The names a lookup of `name` tries, most specific first: "Name~ipad", "Name" on a
    /// tablet; "Name~iphone", "Name" on a phone; "Name-568h~iphone", "Name-568h",
    /// "Name~iphone", "Name" on a tall phone.
    static std::vector<std::string> candidateNames(std::string_view name, const DeviceProfile& device);

private:
    std::optional<std::string> existingPath(std::string_view fileName, std::string_view subfolder) const;

    std::string _resourcePath;
};

}  // namespace platform
