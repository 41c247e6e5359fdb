/*
 * Turns resource names into paths of existing files under one folder. A device-aware lookup splits
 * off the extension, expands the base name into variants and asks the file system about them in
 * turn until one exists. Exact lookups skip the expansion, but both kinds pass through the same
 * check that refuses paths leading out of the folder. The folder is fixed at construction and
 * lookup results are not cached, so files added later are found.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

/// Whether a name or sub-folder from data stays inside the bundle.
bool staysInside(std::string_view relative)
{
    // An empty path passes, since callers leave the sub-folder empty by default.
    if (!relative.empty() && relative.front() == '/') return false;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        // Whole components are compared, so "a/../b" is refused while "a..b" passes. For the last
        // component `slash` is npos and substr takes the rest.
        if (relative.substr(0, slash) == "..") return false;
        if (slash == std::string_view::npos) break;
        relative.remove_prefix(slash + 1);
    }
    return true;
}

std::string withType(std::string_view name, std::string_view type)
{
    std::string fileName(name);
    if (!type.empty()) fileName.append(".").append(type);
    return fileName;
}

std::string locateMainResources()
{
    // An empty variable counts as unset; any other value is returned without checking that the
    // folder exists.
    if (const char* chosen = std::getenv("QUIB_BUNDLE"); chosen && *chosen) return chosen;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string folder = error ? std::string(".") : executable.parent_path().string();
    const std::string beside = paths::join(folder, "Resources");
    if (FileManager::isFolder(beside)) return beside;
    // For an executable /usr/bin/quib this is /usr/share/quib/Resources, tried after
    // /usr/bin/Resources.
    const std::string installed = paths::join(paths::deletingLastComponent(folder), "share/quib/Resources");
    if (FileManager::isFolder(installed)) return installed;
    log("Warning: no bundle at '%@' or '%@'; set QUIB_BUNDLE", beside, installed);
    // A path is returned even though no folder was found, so main() still gets a bundle, whose
    // lookups then find nothing.
    return beside;
}

}  // namespace

Bundle::Bundle(std::string resourcePath) : _resourcePath(std::move(resourcePath)) {}

const Bundle& Bundle::main()
{
    // The search runs on the first call only; later changes to QUIB_BUNDLE have no effect.
    static const Bundle bundle(locateMainResources());
    return bundle;
}

std::vector<std::string> Bundle::candidateNames(std::string_view name, const DeviceProfile& device)
{
    const std::string plain(name);
    const std::string suffixed = plain + std::string(device.deviceSuffix());
    if (device.isTallPhone()) return {plain + "-568h" + std::string(device.deviceSuffix()), plain + "-568h", suffixed, plain};
    return {suffixed, plain};
}

std::optional<std::string> Bundle::existingPath(std::string_view fileName, std::string_view subfolder) const
{
    if (!staysInside(fileName) || !staysInside(subfolder)) return std::nullopt;
    std::string path = paths::join(paths::join(_resourcePath, subfolder), fileName);
    if (!FileManager::exists(path)) return std::nullopt;
    return path;
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subfolder, const DeviceProfile& device) const
{
    std::string base(name);
    std::string extension(type);
    // The device suffix belongs before the extension: "icon.png" is split so that a tablet tries
    // "icon~ipad.png", then "icon.png". Without any extension, withType adds no dot.
    if (extension.empty()) {
        extension = paths::extension(name);
        if (!extension.empty()) base = paths::deletingExtension(name);
    }
    for (const std::string& candidate : candidateNames(base, device)) {
        if (std::optional<std::string> found = existingPath(withType(candidate, extension), subfolder)) return found;
    }
    return std::nullopt;
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subfolder) const
{
    return pathForResource(name, type, subfolder, DeviceProfile::current());
}

std::optional<std::string> Bundle::pathForExactResource(std::string_view name, std::string_view type,
                                                        std::string_view subfolder) const
{
    return existingPath(withType(name, type), subfolder);
}

std::vector<std::string> Bundle::pathsForResources(std::string_view type, std::string_view subfolder) const
{
    std::vector<std::string> found;
    if (!staysInside(subfolder)) return found;
    const std::string folder = paths::join(_resourcePath, subfolder);
    Result<std::vector<std::string>> names = FileManager::contentsOfFolder(folder);
    // An unreadable folder gives the same empty list as one without matches.
    if (!names) return found;
    // The order of contentsOfFolder is kept, and device variants are not merged: "icon.png" and
    // "icon~ipad.png" are both listed.
    for (const std::string& name : *names) {
        if (name.front() == '.') continue;
        if (!type.empty() && paths::extension(name) != type) continue;
        found.push_back(paths::join(folder, name));
    }
    return found;
}

Result<ValueDictionary> Bundle::infoDictionary() const
{
    const std::string path = paths::join(_resourcePath, "Info.plist");
    Result<Value> read = PropertyList::readFile(path);
    if (!read) return read.error();
    if (!read->isDictionary()) return Error("bundle", 1, "The bundle's info file '" + path + "' is not a dictionary");
    return read->asDictionary();
}

}  // namespace platform
