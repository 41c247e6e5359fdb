/*
 * Redirects the XDG folders and the URL launcher to a temporary desktop for the object's lifetime.
 * The constructor saves the old state before changing it and the destructor puts it back, while
 * scheme handlers are added as files in the folders the variables point to.
 */
#include "Support/FakeDesktop.h"

#include <cstdlib>

namespace qbtest {
namespace {
// The destructor restores only what is listed here, so a variable the constructor changes must be
// in this list.
constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                      "XDG_CURRENT_DESKTOP"};
}

FakeDesktop::FakeDesktop()
{
    for (const char* variable : kVariables) {
        // Copied at once, since later setenv calls may invalidate the pointer; nullopt keeps an
        // unset variable apart from an empty one.
        const char* value = std::getenv(variable);
        _savedEnvironment[variable] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    _folder.makeFolder("config");
    _folder.makeFolder("data/applications");
    ::setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    ::setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    // Empty system lists would mean the defaults (/etc/xdg, /usr/share): name empty folders.
    ::setenv("XDG_CONFIG_DIRS", _folder.makeFolder("system-config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", _folder.makeFolder("system-data").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    // The launcher shares the list and the flag instead of capturing this, so setLaunchSucceeds
    // also affects a launcher already installed.
    _previousLauncher = platform::URLOpener::setLauncher(
        [opened = _opened, succeeds = _succeeds](const platform::URL& url) {
            opened->push_back(url.absoluteString());
            return *succeeds;
        });
}

FakeDesktop::~FakeDesktop()
{
    platform::URLOpener::setLauncher(std::move(_previousLauncher));
    for (const auto& [variable, value] : _savedEnvironment) {
        if (value) ::setenv(variable.c_str(), value->c_str(), 1);
        else ::unsetenv(variable.c_str());
    }
}

void FakeDesktop::addSchemeHandler(std::string_view scheme, std::string_view name)
{
    const std::string entry = std::string(name) + ".desktop";
    _folder.writeFile("data/applications/" + entry,
                      "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=true %u\n");
    // Lines accumulate and the whole file is rewritten, so a second handler keeps the first one's
    // association.
    _defaultLines.push_back("x-scheme-handler/" + std::string(scheme) + "=" + entry + "\n");
    std::string contents = "[Default Applications]\n";
    for (const std::string& line : _defaultLines) contents += line;
    _folder.writeFile("config/mimeapps.list", contents);
}

}  // namespace qbtest
