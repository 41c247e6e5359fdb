#include "Platform/Foundation/ApplicationContainer.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>
#include <pwd.h>
#include <sys/stat.h>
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

// The home folder the password database names; empty when the user has none there, or
// when it is not an existing folder (the "/nonexistent" of system users).
std::string passwordDatabaseHome()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    int failed = 0;
    while ((failed = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (failed != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return {};
    std::error_code error;
    return std::filesystem::is_directory(found->pw_dir, error) ? std::string(found->pw_dir) : std::string();
}

// XDG_RUNTIME_DIR when it is what the base-directory rules promise: an absolute folder of
// this user's that nobody else may enter. Anything less could be a folder someone else made.
std::string privateRuntimeFolder()
{
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    struct stat status {};
    if (runtime.empty() || runtime.front() != '/' || ::lstat(runtime.c_str(), &status) != 0) return {};
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 077) != 0) return {};
    return runtime;
}

Result<std::string> rootFromEnvironment()
{
    if (std::string home = environment("QUIB_HOME"); !home.empty()) return absolutePath(home);
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base-directory rules say.
    if (std::string data = environment("XDG_DATA_HOME"); !data.empty() && data.front() == '/')
        return paths::join(data, "quib");
    if (std::string home = environment("HOME"); !home.empty()) return paths::join(home, ".local/share/quib");
    if (std::string home = passwordDatabaseHome(); !home.empty()) return paths::join(home, ".local/share/quib");
    // Lost at log-out, but private; a folder in the shared temporary folder is neither.
    if (std::string runtime = privateRuntimeFolder(); !runtime.empty()) return paths::join(runtime, "quib");
    return Error("quib has no folder for its files: set HOME or QUIB_HOME (the user has no home folder in the "
                 "password database and no private XDG_RUNTIME_DIR)");
}

std::string created(std::string path)
{
    if (VoidResult made = FileManager::createFolder(path); !made)
        log("Warning: %@", made.error().description());
    return path;
}

Result<std::string> currentRoot()
{
    {
        const std::lock_guard guard(overrideLock());
        if (!rootOverride().empty()) return rootOverride();
    }
    return rootFromEnvironment();
}

// main() refuses to start without a root, so a caller meeting none here is a fault of ours;
// going on would scatter the user's files in whatever folder this is.
std::string requiredRoot()
{
    Result<std::string> root = currentRoot();
    if (!root) {
        log("%@", root.error().description());
        QB_ASSERT(!"the application container has a root");
    }
    return *root;
}

}  // namespace

Result<std::string> ApplicationContainer::locateRoot() { return currentRoot(); }

VoidResult ApplicationContainer::prepare()
{
    if (const Result<std::string> located = locateRoot(); !located) return located.error();
    documentsFolder();
    inboxFolder();
    preferencesFolder();
    cachesFolder();
    temporaryFolder();
    FileManager::removeStaleTemporaryFiles(dataFolder());
    return {};
}

std::string ApplicationContainer::root() { return created(requiredRoot()); }

std::string ApplicationContainer::folder(const char* relative) { return created(paths::join(requiredRoot(), relative)); }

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
