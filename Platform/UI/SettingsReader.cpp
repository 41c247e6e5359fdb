/*
 * Reads a settings page once, in the constructor, and answers from two lists: _all holds the
 * page's entries in order, and _sections is the visible arrangement that makeSections() derives
 * from it. Hiding keys or inserting entries rebuilds _sections from scratch, so an index path
 * obtained earlier may then point to another entry. Titles and footers are looked up in the
 * strings table when asked for, not while loading.
 */
#include "Platform/UI/SettingsReader.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>

namespace platform {

namespace {

/// Settings pages are small; anything larger is no page of ours.
constexpr std::uint64_t kLargestPage = 1 << 20;

}  // namespace

const ClassInfo& SettingsReader::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SettingsReader>("SettingsReader", Object::staticClassInfo());
    return info;
}

std::string SettingsReader::defaultBundlePath()
{
    return paths::join(Bundle::main().resourcePath(), "Settings.bundle");
}

// _strings reads the member _bundlePath, as the parameter has been moved from by then. This works
// because the header declares _bundlePath before _strings, and members are initialised in that
// order.
SettingsReader::SettingsReader(std::string page, std::string bundlePath)
    : _page(std::move(page)), _bundlePath(std::move(bundlePath)), _strings(Bundle(_bundlePath))
{
    // The name becomes part of a file path, so an empty name, one with a slash or one with a
    // leading dot is refused before any file is read.
    const bool safeName = !_page.empty() && _page.find('/') == std::string::npos && _page.front() != '.';
    const Result<Value> read = safeName ? PropertyList::readFile(paths::join(_bundlePath, _page + ".plist"), kLargestPage)
                                        : Result<Value>(Error("not a page name"));
    if (!read) {
        _fault = read.error().description();
    } else if (!read.value().isDictionary() || !read.value().asDictionary().contains("PreferenceSpecifiers") ||
               !read.value().asDictionary().at("PreferenceSpecifiers").isArray()) {
        _fault = "it holds no array of \"PreferenceSpecifiers\"";
    } else {
        // Reached only when the page is well formed, so after a fault both _dictionary and _all
        // stay empty. Array elements that are not dictionaries are left out of _all.
        _dictionary = read.value().asDictionary();
        for (const Value& entry : _dictionary.at("PreferenceSpecifiers").asArray())
            if (entry.isDictionary()) _all.push_back(make<SettingsSpecifier>(entry.asDictionary()));
    }
    if (!_fault.empty()) log("Warning: the settings page \"%@\" does not read: %@", _page, _fault);
    makeSections();
}

// Walks _all once and fills the latest section. Entries A, group G, B, C with C hidden give an
// untitled section holding A and a section G holding B.
void SettingsReader::makeSections()
{
    _sections.clear();
    bool hidingSection = false;
    for (const Ref<SettingsSpecifier>& entry : _all) {
        // An entry without a key cannot be hidden by itself, only along with its group.
        const bool hidden = !entry->key().empty() && _hidden.contains(entry->key());
        if (entry->kind() == SettingsSpecifier::Kind::group) {
            // Set anew at each group, so a hidden group takes its rows with it and the next group
            // ends the hiding.
            hidingSection = hidden;
            if (!hidden) _sections.push_back({entry, {}});
            continue;
        }
        if (hidingSection || hidden) continue;
        if (entry->kind() == SettingsSpecifier::Kind::childPane && !entry->viewControllerClass().empty() &&
            ClassRegistry::shared().lookup(entry->viewControllerClass()) == nullptr)
            continue;
        // Only rows ahead of the first group get here with no section yet; the null group marks
        // the section as untitled.
        if (_sections.empty()) _sections.push_back({nullptr, {}});
        _sections.back().rows.push_back(entry);
    }
}

std::int64_t SettingsReader::numberOfRowsForSection(std::int64_t section) const
{
    // specifierForIndexPath() relies on this 0: for a bad section its row test fails before
    // _sections is indexed.
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<std::int64_t>(_sections[static_cast<std::size_t>(section)].rows.size());
}

Ref<SettingsSpecifier> SettingsReader::specifierForIndexPath(const IndexPath& indexPath) const
{
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsForSection(indexPath.section)) return nullptr;
    return _sections[static_cast<std::size_t>(indexPath.section)].rows[static_cast<std::size_t>(indexPath.row)];
}

std::optional<IndexPath> SettingsReader::indexPathForKey(std::string_view key) const
{
    // Searches rows only, so the key of a group is not found. If several shown rows share a key,
    // the first one is returned.
    for (std::size_t section = 0; section < _sections.size(); ++section) {
        const auto& rows = _sections[section].rows;
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row]->key() == key) return IndexPath{static_cast<std::int64_t>(section), static_cast<std::int64_t>(row)};
    }
    return std::nullopt;
}

Ref<SettingsSpecifier> SettingsReader::groupSpecifierForSection(std::int64_t section) const
{
    if (section < 0 || section >= numberOfSections()) return nullptr;
    return _sections[static_cast<std::size_t>(section)].group;
}

std::optional<std::string> SettingsReader::titleForSection(std::int64_t section) const
{
    const Ref<SettingsSpecifier> group = groupSpecifierForSection(section);
    if (!group || group->title().empty()) return std::nullopt;
    return localizedStringForKey(group->title());
}

std::optional<std::string> SettingsReader::footerTextForSection(std::int64_t section) const
{
    const Ref<SettingsSpecifier> group = groupSpecifierForSection(section);
    if (!group) return std::nullopt;
    const std::optional<std::string> footer = group->footerText();
    // Only a missing footer gives no value; unlike an empty title, an empty footer text counts as
    // present.
    if (!footer) return std::nullopt;
    return localizedStringForKey(*footer);
}

void SettingsReader::setHiddenKeys(std::set<std::string> keys)
{
    _hidden = std::move(keys);
    makeSections();
}

std::string SettingsReader::localizedStringForKey(std::string_view stringId) const
{
    if (!_strings.hasTable(_page)) return std::string(stringId);
    return _strings.localizedString(stringId, _page);
}

void SettingsReader::insertSpecifiersBeforeLastEntryOfLastSection(const ValueArray& entries)
{
    // The last section's last entry is the last entry of the page.
    auto at = _all.empty() ? _all.end() : std::prev(_all.end());
    // A page that ends in a group has a last section without rows. Inserting before that group
    // would put the entries into the section above, so they go behind it.
    if (at != _all.end() && (*at)->kind() == SettingsSpecifier::Kind::group) at = _all.end();
    for (const Value& entry : entries) {
        if (!entry.isDictionary()) continue;
        // insert() invalidates the old iterator, so its result is used, and next() steps past the
        // new entry to keep the given order: X and Y put into G, A, B give G, A, X, Y, B.
        at = std::next(_all.insert(at, make<SettingsSpecifier>(entry.asDictionary())));
    }
    // The new entries join _all and the sections, while settingsDictionary() still returns the
    // page as it was read.
    makeSections();
}

}  // namespace platform
