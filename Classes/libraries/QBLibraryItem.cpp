/*
 * Turns a typed name into a path in the same folder and checks or performs the move there.
 * `isFreeNameFor` and `moveFileToName` both go through `pathForNameBeside`, so the check and the
 * move agree on the destination.
 */
#include "Classes/libraries/QBLibraryItem.h"

#include "Classes/core/QBAppUtilities.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

std::string QBLibraryItem::pathForNameBeside(const std::string& path, const std::string& text)
{
    std::string file = QBAppUtilities::fileNameFromString(text);
    // The extension comes back without its dot, so one is added: "/a/Old.wav" renamed to "New"
    // leads to "/a/New.wav".
    if (const std::string extension = platform::paths::extension(path); !extension.empty()) file += "." + extension;
    return platform::paths::join(platform::paths::deletingLastComponent(path), file);
}

std::optional<std::string> QBLibraryItem::moveFileToName(const std::string& path, const std::string& text)
{
    const std::string destination = pathForNameBeside(path, text);
    // Stopping here keeps a rename from touching another item's file.
    if (destination == path || platform::FileManager::exists(destination)) return std::nullopt;
    if (const auto moved = platform::FileManager::move(path, destination); !moved) {
        platform::log("Error: %@", moved.error().description());
        return std::nullopt;
    }
    return destination;
}

bool QBLibraryItem::isFreeNameFor(const std::string& path, const std::string& text)
{
    if (text.empty()) return false;
    const std::string destination = pathForNameBeside(path, text);
    return destination == path || !platform::FileManager::exists(destination);
}
