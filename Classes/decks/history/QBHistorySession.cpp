/*
 * Turns text into file names and joins them with folder and extension into paths.
 */
#include "Classes/decks/history/QBHistorySession.h"

#include "Platform/Foundation/PathUtilities.h"

std::string QBHistorySession::safeFileName(const std::string& text)
{
    std::string name;
    name.reserve(text.size());
    // Replacing precedes stripping, so "../a" passes through "..-a" and ends as "-a".
    for (const char c : text) name.push_back(c == '/' || c == '\0' ? '-' : c);
    const std::size_t first = name.find_first_not_of(". \t\r\n");
    if (first == std::string::npos) return {};
    name.erase(0, first);
    return name;
}

std::string QBHistorySession::sessionPath(const std::string& folder, const std::string& fileName)
{
    return platform::paths::join(folder, fileName + "." + kExtension);
}
