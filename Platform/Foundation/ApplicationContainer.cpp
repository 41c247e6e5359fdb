#include "Platform/Foundation/ApplicationContainer.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

std::mutex& overrideLock()
{
    static std::mutex lock;
    return lock;
}

std::string& rootOverride()
{
    static std::string root;
    return root;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string absolutePath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

std::string homeFolder()
{
    if (std::string home = environment("HOME"); !home.empty()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string rootFromEnvironment()
{
    if (std::string home = environment("QUIB_HOME"); !home.empty()) return absolutePath(home);
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base-directory rules say.
    if (std::string data = environment("XDG_DATA_HOME"); !data.empty() && data.front() == '/')
        return paths::join(data, "quib");
    if (std::string home = homeFolder(); !home.empty()) return paths::join(home, ".local/share/quib");
    return "/tmp/quib-" + std::to_string(::getuid());
}

std::string created(std::string path)
{
    if (VoidResult made = FileManager::createFolder(path); !made)
        log("Warning: %@", made.error().description());
    return path;
}

std::string currentRoot()
{
    {
        const std::lock_guard guard(overrideLock());
        if (!rootOverride().empty()) return rootOverride();
    }
    return rootFromEnvironment();
}

}  // namespace

std::string ApplicationContainer::root() { return created(currentRoot()); }

std::string ApplicationContainer::folder(const char* relative) { return created(paths::join(currentRoot(), relative)); }

std::string ApplicationContainer::documentsFolder() { return folder("Documents"); }

std::string ApplicationContainer::dataFolder() { return folder("Documents/.corvandine"); }

std::string ApplicationContainer::inboxFolder() { return folder("Documents/Inbox"); }

std::string ApplicationContainer::preferencesFolder() { return folder("Library/Preferences"); }

std::string ApplicationContainer::applicationSupportFolder() { return folder("Library/Application Support"); }

std::string ApplicationContainer::cachesFolder() { return folder("Library/Caches"); }

std::string ApplicationContainer::temporaryFolder() { return folder("tmp"); }

void ApplicationContainer::setRootOverride(std::string root)
{
    const std::lock_guard guard(overrideLock());
    rootOverride() = root.empty() ? std::string() : absolutePath(root);
}

}  // namespace platform
