/*
 * Clears saved screen states from the standard defaults by the shape of their keys. Matching keys
 * are collected first, so nothing is removed while the settings are being walked.
 */
#include "Support/LibraryScreenStates.h"

#include "Platform/Foundation/Defaults.h"

#include <string>
#include <vector>

namespace qbtest {

void forgetLibraryScreenStates()
{
    platform::Defaults& defaults = platform::Defaults::standard();
    std::vector<std::string> kept;
    for (const auto& [key, value] : defaults.dictionaryRepresentation())
        if (key.starts_with("VQ") && key.find(" - ") != std::string::npos) kept.push_back(key);
    for (const std::string& key : kept) defaults.removeObjectForKey(key);
}

}  // namespace qbtest
