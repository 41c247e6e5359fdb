#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/SettingsSpecifier.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

/// One page of a settings bundle, read: the property list "<page>.plist" of the bundle's
/// folder, whose "PreferenceSpecifiers" array lists the page's entries; a group entry starts
/// a section (entries before the first group form an untitled one). Texts of the page (titles
/// and footers may be string ids) come from the bundle's strings table named after the page.
/// Entries whose keys are hidden are not listed; nor is a child pane naming a class that no
/// class registry knows. A page that does not read is empty, with one log line. Main thread.
class PLATFORM_API SettingsReader final : public Object {
    QB_OBJECT(SettingsReader)
public:
    /// The folder of the program's settings pages: "Settings.bundle" in the main bundle.
    static std::string defaultBundlePath();

    explicit SettingsReader(std::string page, std::string bundlePath = defaultBundlePath());

    const std::string& page() const noexcept { return _page; }
    const std::string& bundlePath() const noexcept { return _bundlePath; }
    /// The page's whole property list; empty when it did not read.
    const ValueDictionary& settingsDictionary() const noexcept { return _dictionary; }
    /// Why the page did not read; empty when it did.
    const std::string& fault() const noexcept { return _fault; }
    /// Every entry of the page in order, hidden ones included.
    const std::vector<Ref<SettingsSpecifier>>& allSpecifiers() const noexcept { return _all; }

    std::int64_t numberOfSections() const noexcept { return static_cast<std::int64_t>(_sections.size()); }
    std::int64_t numberOfRowsForSection(std::int64_t section) const;
    /// The entry at `indexPath`, or null.
    Ref<SettingsSpecifier> specifierForIndexPath(const IndexPath& indexPath) const;
    /// Where the (shown) entry with `key` lies, if it does.
    std::optional<IndexPath> indexPathForKey(std::string_view key) const;
    /// The group entry that starts `section`; null for an untitled first section.
    Ref<SettingsSpecifier> groupSpecifierForSection(std::int64_t section) const;
    std::optional<std::string> titleForSection(std::int64_t section) const;
    std::optional<std::string> footerTextForSection(std::int64_t section) const;

    /// Entries (and whole sections, by their group's key) with these keys are not listed.
    const std::set<std::string>& hiddenKeys() const noexcept { return _hidden; }
    void setHiddenKeys(std::set<std::string> keys);

    /// The page's text for `stringId`, else the id itself.
    std::string localizedStringForKey(std::string_view stringId) const;

    /// Inserts entries (dictionaries of entry fields) into the page's last section, before its
    /// last entry (at its end when it has one entry or none).
    void insertSpecifiersBeforeLastEntryOfLastSection(const ValueArray& entries);

private:
    struct Section {
        Ref<SettingsSpecifier> group;
        std::vector<Ref<SettingsSpecifier>> rows;
    };
    void makeSections();

    std::string _page;
    std::string _bundlePath;
    ValueDictionary _dictionary;
    std::string _fault;
    std::vector<Ref<SettingsSpecifier>> _all;
    std::vector<Section> _sections;
    std::set<std::string> _hidden;
    LocalizedStrings _strings;
};

}  // namespace platform
