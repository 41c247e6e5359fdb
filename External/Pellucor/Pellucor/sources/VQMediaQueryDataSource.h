#pragma once

#include "Pellucor/screens/VQMediaDataSource.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Media/MediaPropertyPredicate.h"
#include "Platform/Media/MediaQuery.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class MediaLibrary;
}

/// The user-defaults key whose YES hides the library's cloud items.
inline constexpr std::string_view VQMediaHideiTunesMatchItemsKey = "VQMediaHideiTunesMatchItems";

/// The table data source of the music-library lists (songs, artists, albums, genres,
/// playlists, and the songs of one of them), straight from a music-library query: it runs the
/// query in the background, sorts the items by the songs list's sort descriptor when one is
/// set, makes the table's sections and index titles, and loads again when the library (0.5 s
/// after the last change, while the screen shows it) or the hiding setting changes. The table
/// shows nothing while a load runs. Main thread.
class VQMediaQueryDataSource : public VQMediaDataSource {
    QB_OBJECT(VQMediaQueryDataSource)
public:
    using Predicates = std::optional<std::vector<platform::MediaPropertyPredicate>>;
    /// How long the library must be quiet before a reload: the library itself lets a burst of
    /// file changes settle first, so a list on screen follows within a second.
    static constexpr double kReloadDelaySeconds = 0.5;

    VQMediaQueryDataSource(platform::Ref<platform::TableViewCell> templateCell, std::int64_t groupingType, Predicates filterPredicates);
    ~VQMediaQueryDataSource() override;

    /// Starts a new load; the one running is dropped.
    void load() override;
    /// Follows the library's change notification.
    void registerForPellucorChanges();
    void pellucorDidChange(const platform::Notification& notification);

    std::int64_t groupType() const noexcept { return _groupType; }
    const Predicates& filterPredicates() const noexcept { return _filterPredicates; }
    const platform::Ref<platform::MediaQuery>& query() const noexcept { return _query; }
    void setQuery(platform::Ref<platform::MediaQuery> query) { _query = std::move(query); }
    const VQMediaEntityArray& items() const noexcept { return _items; }
    void setItems(VQMediaEntityArray items) { _items = std::move(items); }
    VQMediaEntityArray representativeItems() const override { return _representativeItems; }
    void setRepresentativeItems(VQMediaEntityArray items) { _representativeItems = std::move(items); }
    /// Content or query sections (VQMediaContentSection), or in a collection section mode the
    /// collections themselves (platform::MediaItemCollection).
    const std::optional<VQMediaEntityArray>& sections() const noexcept { return _sections; }
    void setSections(std::optional<VQMediaEntityArray> sections) { _sections = std::move(sections); }
    std::int32_t sectionMode() const noexcept { return _sectionMode; }
    void setSectionMode(std::int32_t mode) { _sectionMode = mode; }
    const std::string& sectionTitleProperty() const noexcept { return _sectionTitleProperty; }
    void setSectionTitleProperty(std::string property) { _sectionTitleProperty = std::move(property); }
    /// Yes only without a sort descriptor and with the flag set.
    bool displaySections() const override;
    bool displayIndexList() const noexcept { return _displayIndexList; }
    void setDisplayIndexList(bool display) { _displayIndexList = display; }
    platform::Ref<platform::Operation> loadOperation() const { return _loadOperation; }
    /// The library asked; the default one when none was set.
    void setMediaLibrary(platform::Ref<platform::MediaLibrary> library);

    // The table.
    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::TableView& table) override;
    std::int64_t sectionForSectionIndexTitle(platform::TableView& table, const std::string& title, std::int64_t index) override { return index; }

    // The lookups the screens use; empty answers unless loaded.
    platform::Ref<platform::Object> entityAtIndexPath(const platform::IndexPath& indexPath) const override;
    bool containsItemWithIndexPath(const platform::IndexPath& indexPath) const override;
    std::int64_t indexInItemsArrayForIndexPath(const platform::IndexPath& indexPath) const override;
    /// The first row, section by section, whose representative item has `value` for `property`.
    std::optional<platform::IndexPath> indexPathOfItemWithValue(const platform::Value& value, std::string_view property) const;

private:
    /// Whether sections are the collections themselves.
    bool collectionSections() const noexcept { return _sectionMode != 0 && !sortDescriptor(); }
    platform::MediaItemCollection* collectionAt(std::int64_t section) const;
    std::optional<KWCRange> rangeAt(std::int64_t section) const;
    std::int64_t rowCount(std::int64_t section) const;

    std::int64_t _groupType;
    Predicates _filterPredicates;
    platform::Ref<platform::MediaQuery> _query;
    VQMediaEntityArray _items;
    VQMediaEntityArray _representativeItems;
    std::optional<VQMediaEntityArray> _sections;
    std::int32_t _sectionMode = 0;
    std::string _sectionTitleProperty;
    bool _displayIndexList = true;
    platform::Ref<platform::Operation> _loadOperation;
    platform::Ref<platform::MediaLibrary> _library;
    platform::Observation _hidingObservation;
    platform::NotificationCenter::Token _changes;
};
