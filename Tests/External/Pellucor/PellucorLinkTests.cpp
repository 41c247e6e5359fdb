/*
 * Finds the shared object that holds a Pellucor function, lists its direct dependencies with
 * readelf, and checks that the platform library is among them while QuibClasses and Qt are not.
 */
#include "Pellucor/model/PellucorVersion.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

/// The libraries the shared object at `path` names as needed, read from its dynamic section.
std::vector<std::string> neededLibraries(const std::string& path)
{
    std::vector<std::string> needed;
    const std::string command = "readelf -d '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return needed;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        const std::string text(line);
        if (text.find("(NEEDED)") == std::string::npos) continue;
        // The name sits between the brackets: `(NEEDED) Shared library: [libm.so.6]` gives
        // `libm.so.6`.
        const auto open = text.find('['), close = text.find(']');
        if (open != std::string::npos && close > open) needed.push_back(text.substr(open + 1, close - open - 1));
    }
    return needed;
}

TEST(PellucorLinkTest, TheFrameworkStandsOnThePlatformLibraryAlone)
{
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<const void*>(&pellucor::frameworkVersion), &info), 0);
    const std::vector<std::string> needed = neededLibraries(info.dli_fname);
    // An empty list is also what a failed popen or an absent readelf gives, as readelf's errors
    // are discarded. Stopping here names the object examined instead of blaming a missing platform
    // dependency.
    ASSERT_FALSE(needed.empty()) << info.dli_fname;
    bool platform = false;
    for (const std::string& library : needed) {
        if (library.starts_with("libPlatform")) platform = true;
        EXPECT_EQ(library.find("QuibClasses"), std::string::npos) << library;
        EXPECT_EQ(library.find("Qt"), std::string::npos) << library;  // reached through the platform layer only
    }
    EXPECT_TRUE(platform);
}

}  // namespace
