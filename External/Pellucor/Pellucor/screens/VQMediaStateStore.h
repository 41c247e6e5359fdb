#pragma once
#include "Platform/UI/StateArchive.h"

#include <string>
#include <string_view>

/// Where the library's screens keep their saved states: one keyed archive a screen, in the
/// standard user defaults under the screen's key. A screen with no key of its own is kept
/// under its class name and its title. Main thread.
class VQMediaStateStore {
public:
    /// "<class name> - <title>", a missing title written as the platform writes a missing object.
    static std::string derivedKey(std::string_view className, const std::string& title);
    /// Stores `archive` under `key`, or removes what is stored there when `keep` is false. An
    /// archive that cannot be written is logged for `owner` and leaves the stored one alone.
    static void store(const std::string& key, std::string_view owner, const platform::StateArchive& archive, bool keep);
    /// The archive stored under `key`: an empty one when nothing is stored, or when the stored
    /// bytes do not read (logged for `owner` and ignored).
    static platform::StateArchive stored(const std::string& key, std::string_view owner);
};
