#pragma once

#include "Support/TemporaryFolder.h"

#include "Platform/Net/URLOpener.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qbtest {

/// A desktop of the test's own: the XDG folders point into a temporary folder (so no
/// association of the machine counts) and a recording launcher takes every URL that would be
/// opened, so nothing is launched. Restores the environment and the launcher when it goes.
/// Test thread.
class FakeDesktop {
public:
    FakeDesktop();
    ~FakeDesktop();
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    /// Installs a program "<name>.desktop" and makes it the default for `scheme`.
    void addSchemeHandler(std::string_view scheme, std::string_view name = "handler");
    /// Whether the fake launcher says yes (it does unless told otherwise).
    void setLaunchSucceeds(bool succeeds) { *_succeeds = succeeds; }
    /// The absolute strings of the URLs handed to the launcher, in order.
    const std::vector<std::string>& opened() const noexcept { return *_opened; }

    /// $XDG_CONFIG_HOME and $XDG_DATA_HOME of the fake desktop.
    std::string configHome() const { return _folder.pathOf("config"); }
    std::string dataHome() const { return _folder.pathOf("data"); }

private:
    TemporaryFolder _folder;
    std::map<std::string, std::optional<std::string>> _savedEnvironment;
    std::vector<std::string> _defaultLines;  ///< of the fake mimeapps.list
    std::shared_ptr<std::vector<std::string>> _opened = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<bool> _succeeds = std::make_shared<bool>(true);
    platform::URLOpener::Launcher _previousLauncher;
};

}  // namespace qbtest
