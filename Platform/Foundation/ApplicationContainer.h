#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <string>

namespace platform {

/// The folder tree the program keeps its own files in: `$QUIB_HOME`, by default
/// `$XDG_DATA_HOME/quib` (`~/.local/share/quib`, the home taken from `HOME`, else from the
/// password database; else `$XDG_RUNTIME_DIR/quib` when that folder is private), holding `Documents/` (with the hidden data
/// folder `.corvandine` and `Inbox/`), `Library/Preferences/`, `Library/Caches/` and `tmp/`.
/// Each folder accessor creates its folder when it is missing. Process-wide; any thread but
/// the render thread.
class PLATFORM_API ApplicationContainer {
public:
    /// Where the root lies, or why there is none (nothing above names a folder); creates
    /// nothing. main() refuses to start on an error (see prepare).
    static Result<std::string> locateRoot();
    /// Start-up: locates the root, makes every folder and removes what writes cut short by a
    /// crash left in the data folder (the settings store sweeps its own). An error, with the
    /// one line to say, when there is no root.
    static VoidResult prepare();
    /// The container's root: the override when one is set, else the environment, read anew on
    /// every call (so a test may change `QUIB_HOME`). Created on demand.
    static std::string root();
    /// `Documents`: the user's recordings and files.
    static std::string documentsFolder();
    /// `Documents/.corvandine`: the program's lists, sessions and analyses.
    static std::string dataFolder();
    /// `Documents/Inbox`: files handed over by other programs.
    static std::string inboxFolder();
    /// `Library/Preferences`: the settings store.
    static std::string preferencesFolder();
    /// `Library/Application Support`: files the program makes and keeps, not the user's.
    static std::string applicationSupportFolder();
    /// `Library/Caches`: what can be made again.
    static std::string cachesFolder();
    /// `tmp`: scratch files.
    static std::string temporaryFolder();

    /// Uses `root` instead of the environment from now on; an empty text goes back to the
    /// environment. Meant for tests and for a command-line choice made at start-up.
    static void setRootOverride(std::string root);

private:
    static std::string folder(const char* relative);
};

}  // namespace platform
