/*
 * Serializes a value as an XML property list, either into memory paired with its path for a later
 * write, or straight to disk.
 */
#include "Classes/core/QBListFile.h"

#include "Classes/core/QBAppUtilities.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

platform::Result<std::vector<platform::FileContents>> QBListFile::contents(const platform::Value& value, const std::string& path)
{
    platform::Result<platform::Data> bytes = platform::PropertyList::write(value, platform::PropertyList::Format::xml);
    if (!bytes) return bytes.error();
    return std::vector<platform::FileContents>{{path, std::move(*bytes)}};
}

bool QBListFile::write(const platform::Value& value, const std::string& path)
{
    // The folder must exist before the write. Its creation is not checked here, so the outcome of
    // the write alone decides the return value.
    QBAppUtilities::createFolderIfItDoesNotExist(platform::paths::deletingLastComponent(path));
    const auto written = platform::PropertyList::writeFile(value, path, platform::PropertyList::Format::xml);
    if (!written) platform::log("Error: %@", written.error().description());
    return static_cast<bool>(written);
}
