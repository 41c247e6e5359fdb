/*
 * Finds the desktop entry for a URL scheme by reading the desktop's association files afresh on
 * each lookup. The folders, most important first, become an ordered list of files, each parsed
 * into sections, keys and values, and that order decides which answer wins. The search makes three
 * passes: installed defaults over all lists, then added associations less the removed ones, then
 * the caches in the data folders. A missing file, section or key adds nothing and is not an error.
 */
#include "Platform/Net/SchemeHandlers.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace platform {
namespace {

using Sections = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Trims each piece and drops empty ones, so "a.desktop;b.desktop;" gives two entries despite the
// last semicolon. After the last separator find gives npos, which min turns into the text's size;
// start then moves past the end and the loop stops.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (std::string part = trimmed(text.substr(start, end - start)); !part.empty()) parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// The desktop-entry key-file shape: "[Section]" headers and "key=value;value;" lines. A file
// that cannot be read is simply empty: a missing list means no associations.
Sections readKeyFile(const std::string& path)
{
    Sections sections;
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        // A lone "[" fails the test of its last character, so the text has at least two characters
        // here and size() - 2 cannot wrap around.
        if (text.front() == '[' && text.back() == ']') {
            section = text.substr(1, text.size() - 2);
            continue;
        }
        const auto equals = text.find('=');
        // Lines before the first header belong to no section and are skipped.
        if (equals == std::string::npos || section.empty()) continue;
        // Only the first "=" separates key from value. A key repeated within its section replaces
        // the earlier values; it does not add to them.
        sections[section][trimmed(std::string_view(text).substr(0, equals))] =
            split(std::string_view(text).substr(equals + 1), ';');
    }
    return sections;
}

// Gives a reference into `sections`, which must outlive its use; the static empty vector keeps the
// reference valid when the section or key is missing, so callers can loop over the result without
// a check.
const std::vector<std::string>& entries(const Sections& sections, const std::string& section, const std::string& key)
{
    static const std::vector<std::string> none;
    const auto s = sections.find(section);
    if (s == sections.end()) return none;
    const auto k = s->second.find(key);
    return k == s->second.end() ? none : k->second;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// An unset and an empty variable both take the fallback. A variable that holds only relative
// folders gives an empty list and does not go back to the fallback.
std::vector<std::string> environmentFolders(const char* variable, const std::string& fallback)
{
    const char* value = std::getenv(variable);
    std::vector<std::string> folders = split(value && *value ? value : fallback, ':');
    // front() needs a non-empty string, which split guarantees by dropping empty pieces.
    std::erase_if(folders, [](const std::string& folder) { return folder.front() != '/'; });  // relative: ignored
    return folders;
}

// A relative value is ignored like an unset one. Without a usable HOME as well the result is
// empty, and fromEnvironment then leaves that folder out.
std::string homeFolder(const char* variable, const char* belowHome)
{
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    const char* home = std::getenv("HOME");
    return home && *home ? paths::join(home, belowHome) : std::string();
}

}  // namespace

SchemeHandlers::SchemeHandlers(std::vector<std::string> configFolders, std::vector<std::string> dataFolders,
                               std::vector<std::string> desktops)
    : _configFolders(std::move(configFolders)), _dataFolders(std::move(dataFolders)), _desktops(std::move(desktops))
{
}

SchemeHandlers SchemeHandlers::fromEnvironment()
{
    std::vector<std::string> config, data;
    // The user's own folder goes in before the system's, here and for the data folders, so the
    // user's choices win in handlerFor.
    if (std::string home = homeFolder("XDG_CONFIG_HOME", ".config"); !home.empty()) config.push_back(std::move(home));
    for (auto& folder : environmentFolders("XDG_CONFIG_DIRS", "/etc/xdg")) config.push_back(std::move(folder));
    if (std::string home = homeFolder("XDG_DATA_HOME", ".local/share"); !home.empty()) data.push_back(std::move(home));
    for (auto& folder : environmentFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) data.push_back(std::move(folder));
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    std::vector<std::string> desktops = split(desktop ? lowered(desktop) : std::string(), ':');
    return SchemeHandlers(std::move(config), std::move(data), std::move(desktops));
}

// Puts all configuration folders before the data folders, and within a folder the desktop's own
// lists before the general one. With the desktops "kde" and "gnome" a folder gives
// kde-mimeapps.list, gnome-mimeapps.list, then mimeapps.list.
std::vector<std::string> SchemeHandlers::associationFiles() const
{
    std::vector<std::string> folders = _configFolders;
    for (const std::string& data : _dataFolders) folders.push_back(paths::join(data, "applications"));
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        for (const std::string& desktop : _desktops) files.push_back(paths::join(folder, desktop + "-mimeapps.list"));
        files.push_back(paths::join(folder, "mimeapps.list"));
    }
    return files;
}

bool SchemeHandlers::isInstalled(const std::string& desktopEntry) const
{
    // An entry must be a plain file name: with a slash, text from a list could point outside the
    // applications folders.
    if (desktopEntry.find('/') != std::string::npos || !desktopEntry.ends_with(".desktop")) return false;
    for (const std::string& data : _dataFolders)
        if (FileManager::exists(paths::join(paths::join(data, "applications"), desktopEntry))) return true;
    return false;
}

std::optional<std::string> SchemeHandlers::handlerFor(std::string_view scheme) const
{
    if (scheme.empty()) return std::nullopt;
    // Schemes ignore case but the map's keys do not, so "MAILTO" is looked up as
    // "x-scheme-handler/mailto".
    const std::string type = "x-scheme-handler/" + lowered(scheme);
    std::vector<Sections> lists;
    for (const std::string& file : associationFiles()) lists.push_back(readKeyFile(file));

    // A default that is installed wins outright, in the lists' order.
    for (const Sections& list : lists)
        for (const std::string& entry : entries(list, "Default Applications", type))
            if (isInstalled(entry)) return entry;

    // Otherwise the first association that no more important list removed.
    std::set<std::string> removed;
    // A list's additions are tried before its removals join the set, so a removal affects only
    // what comes later. If the first list removes a.desktop and the second adds it, it is skipped;
    // if one list does both, the addition wins.
    for (const Sections& list : lists) {
        for (const std::string& entry : entries(list, "Added Associations", type))
            if (!removed.contains(entry) && isInstalled(entry)) return entry;
        for (const std::string& entry : entries(list, "Removed Associations", type)) removed.insert(entry);
    }
    // By now the set holds the removals of every list, so each of them also applies to the caches.
    for (const std::string& data : _dataFolders) {
        const Sections cache = readKeyFile(paths::join(paths::join(data, "applications"), "mimeinfo.cache"));
        for (const std::string& entry : entries(cache, "MIME Cache", type))
            if (!removed.contains(entry) && isInstalled(entry)) return entry;
    }
    return std::nullopt;
}

}  // namespace platform
