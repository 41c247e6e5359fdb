/*
 * Copies a file repeatedly until its creation time is strictly later than that of a reference
 * file, or until the time bound has passed.
 */
#include "Support/LaterFileCopy.h"

#include "Platform/Foundation/FileManager.h"

#include <chrono>
#include <optional>

namespace qbtest {
namespace {

std::optional<platform::Date> creationTime(const std::string& path)
{
    const auto facts = platform::FileManager::attributes(path);
    // No attributes means no time, which the caller treats as a failure when it needs one to
    // compare with.
    if (!facts) return std::nullopt;
    return facts->creationDate.value_or(facts->modificationDate);
}

}  // namespace

bool copyLaterThan(const std::string& source, const std::string& destination, const std::string& earlier)
{
    using platform::FileManager;
    if (!FileManager::createFolder(destination.substr(0, destination.rfind('/')))) return false;
    const std::optional<platform::Date> before = earlier.empty() ? std::nullopt : creationTime(earlier);
    if (!earlier.empty() && !before) return false;
    // The clock moves on within a tick; the bound only stops a clock that stands still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        if (!FileManager::copy(source, destination)) return false;
        const std::optional<platform::Date> made = creationTime(destination);
        if (!before || (made && *made > *before)) return true;
        // The tied copy is removed so that the next round creates a new file with a new birth
        // time, rather than writing over the old one.
        if (!FileManager::remove(destination)) return false;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace qbtest
