#pragma once
#include "Pellucor/screens/VQMediaDataSource.h"

#include "Platform/Foundation/Operation.h"
#include "Platform/Media/MediaItemCollection.h"

/// The songs of one music-library collection (an album, a playlist), sorted by the songs
/// list's sort descriptor when one is set and then cut into sections when asked to; loaded on
/// the list queue, published on the main thread. Main thread.
class VQMediaCollectionDataSource : public VQMediaDataSource {
    QB_OBJECT(VQMediaCollectionDataSource)
public:
    VQMediaCollectionDataSource(platform::Ref<platform::TableViewCell> templateCell, platform::Ref<platform::MediaItemCollection> collection);
    ~VQMediaCollectionDataSource() override;

    const platform::Ref<platform::MediaItemCollection>& collection() const noexcept { return _collection; }
    const platform::Ref<platform::Operation>& loadOperation() const noexcept { return _loadOperation; }
    const VQMediaEntityArray& items() const noexcept { return _items; }
    VQMediaEntityArray representativeItems() const override { return _items; }
    const std::optional<VQMediaSectionArray>& sections() const noexcept { return _sections; }

    /// Drops the items, cancels a load under way and starts a new one.
    void load() override;
    /// The first item whose value for `property` equals `value`, in section 0.
    std::optional<platform::IndexPath> indexPathOfItemWithValue(const platform::Value& value, std::string_view property) const;
    platform::Ref<platform::Object> entityAtIndexPath(const platform::IndexPath& indexPath) const override;
    bool containsItemWithIndexPath(const platform::IndexPath& indexPath) const override;
    std::int64_t indexInItemsArrayForIndexPath(const platform::IndexPath& indexPath) const override;

    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::TableView& table) override;

private:
    /// Where section `section` starts in the items; 0 without sections.
    std::uint64_t startOf(std::int64_t section) const;

    platform::Ref<platform::MediaItemCollection> _collection;
    platform::Ref<platform::Operation> _loadOperation;
    VQMediaEntityArray _items;
    std::optional<VQMediaSectionArray> _sections;
};
