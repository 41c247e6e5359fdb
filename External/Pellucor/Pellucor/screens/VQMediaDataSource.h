#pragma once

#include "Pellucor/screens/VQMediaContentSection.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/SortDescriptor.h"
#include "Platform/UI/TableView.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

/// The entries of a list: music-library items, their collections or playlists.
using VQMediaEntityArray = std::vector<platform::Ref<platform::Object>>;
using VQMediaSectionArray = std::vector<platform::Ref<VQMediaContentSection>>;

/// The base of the library's list data sources: the template cell, the loading state (0 never
/// loaded, 1 first load, 2 loaded, 3 reload), the sort the songs list picked, the reloading
/// flags the list screens set, and the helpers that sort entries and cut them into sections.
/// Its table side is the subclass's.
/// Main thread, but for the class's load queue.
class VQMediaDataSource : public platform::Object, public platform::TableViewDataSource {
    QB_OBJECT(VQMediaDataSource)
public:
    static inline const platform::Key kState{"state"};
    /// Not found, for `indexInItemsArrayForIndexPath`.
    static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

    VQMediaDataSource();
    explicit VQMediaDataSource(platform::Ref<platform::TableViewCell> templateCell);

    /// The queue every list data source loads on, one load at a time. Any thread.
    static platform::Ref<platform::OperationQueue> queue();

    const platform::Ref<platform::TableViewCell>& templateTableViewCell() const noexcept { return _templateCell; }
    std::int32_t state() const noexcept { return _state; }
    void setState(std::int32_t state);
    virtual bool displaySections() const { return _displaySections; }
    virtual void setDisplaySections(bool display) { _displaySections = display; }
    bool displaySectionsWhenSorted() const noexcept { return _displaySectionsWhenSorted; }
    void setDisplaySectionsWhenSorted(bool display) { _displaySectionsWhenSorted = display; }
    bool shouldAutoReloadWhenPellucorChanges() const noexcept { return _autoReload; }
    void setShouldAutoReloadWhenPellucorChanges(bool reload) { _autoReload = reload; }
    bool requiresReload() const noexcept { return _requiresReload; }
    void setRequiresReload(bool required) { _requiresReload = required; }
    const std::optional<platform::SortDescriptor>& sortDescriptor() const noexcept { return _sortDescriptor; }
    void setSortDescriptor(std::optional<platform::SortDescriptor> descriptor) { _sortDescriptor = std::move(descriptor); }
    /// No rows in the base; the subclass lays its table out.
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override { return 0; }
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override
    {
        return nullptr;
    }
    /// The flat list of single items, in display order; the subclass fills it.
    virtual VQMediaEntityArray representativeItems() const { return {}; }
    /// Starts loading; nothing in the base, which stays unloaded.
    virtual void load() {}
    // The lookups of the list screens; the subclass answers, the base finds nothing.
    virtual platform::Ref<platform::Object> entityAtIndexPath(const platform::IndexPath& indexPath) const { return nullptr; }
    virtual bool containsItemWithIndexPath(const platform::IndexPath& indexPath) const { return false; }
    virtual std::int64_t indexInItemsArrayForIndexPath(const platform::IndexPath& indexPath) const { return kNotFound; }

    /// One section per run of equal titles, each item titled by its value for `key` (the data
    /// source's value transformer for the key; a number in "%ld" form; a text itself when the
    /// key is extended info, else its first character in upper case; anything else ""); none
    /// for no items.
    static std::optional<VQMediaSectionArray> sectionsForItems(const VQMediaEntityArray& items, const std::string& key);
    /// The items sorted by the one descriptor (texts in the language's order, ignoring case).
    static VQMediaEntityArray sortItems(const VQMediaEntityArray& items, const platform::SortDescriptor& descriptor);
    /// The entry's value for `key`: an item's, a collection's representative item's.
    static platform::Value entityValue(platform::Object& entity, std::string_view key);

private:
    platform::Ref<platform::TableViewCell> _templateCell;
    std::int32_t _state = 0;
    bool _displaySections = false;
    bool _displaySectionsWhenSorted = false;
    bool _autoReload = false;
    bool _requiresReload = false;
    std::optional<platform::SortDescriptor> _sortDescriptor;
};
