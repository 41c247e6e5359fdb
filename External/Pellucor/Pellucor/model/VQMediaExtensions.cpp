/*
 * Builds the path of the program's own support folder from the container's folder and the
 * executable's name, and creates the folder when it is missing.
 */
#include "Pellucor/model/VQMediaExtensions.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

namespace {

/// The executable's name from the bundle's information; "quib" when the bundle says nothing.
std::string executableName()
{
    const auto info = platform::Bundle::main().infoDictionary();
    if (info) {
        const auto found = info->find("CFBundleExecutable");
        // A missing entry, a value that is no string and an empty string all lead to the fallback,
        // so the path gets a folder name of its own in each case.
        if (found != info->end() && found->second.isString() && !found->second.asString().empty())
            return found->second.asString();
    }
    return "quib";
}

}  // namespace

std::optional<std::string> vq_applicationSupportFolderPath()
{
    const std::string path = platform::paths::join(platform::ApplicationContainer::applicationSupportFolder(), executableName());
    if (platform::FileManager::isFolder(path)) return path;
    // When something other than a folder has the name, creation is not tried and an error is made
    // here, so both failures share the log line and the empty result below.
    const platform::VoidResult made = platform::FileManager::exists(path)
                                          ? platform::VoidResult(platform::Error(path + " is not a folder"))
                                          : platform::FileManager::createFolder(path);
    if (!made) {
        platform::logWithLine(platform::format("Failed to create dir %@ - %@", path, made.error().description()));
        return std::nullopt;
    }
    return path;
}
