/*
 * Serves the items of one media collection to a table, optionally sorted and cut into sections. A
 * load runs as an operation on the source's queue and hands its result to the main queue, which
 * installs it and moves the state from 1 to 2. The items stay in one flat array and the sections
 * are ranges over it, so a row is found by adding its section's start. A newer load supersedes an
 * older one, whose late result is dropped.
 */
#include "Pellucor/screens/VQMediaCollectionDataSource.h"

#include "Pellucor/look/VQMediaDataSourceTableViewCell.h"
#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/DispatchQueue.h"

using platform::Ref;

const platform::ClassInfo& VQMediaCollectionDataSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaCollectionDataSource>("VQMediaCollectionDataSource", VQMediaDataSource::staticClassInfo());
    return info;
}

VQMediaCollectionDataSource::VQMediaCollectionDataSource(Ref<platform::TableViewCell> templateCell, Ref<platform::MediaItemCollection> collection)
    : VQMediaDataSource(std::move(templateCell)), _collection(std::move(collection))
{
}

VQMediaCollectionDataSource::~VQMediaCollectionDataSource()
{
    // The operation holds the source only weakly and would otherwise go on working for a result
    // nobody receives.
    if (_loadOperation) _loadOperation->cancel();
}

void VQMediaCollectionDataSource::load()
{
    // The old rows and sections go before the state changes, so whoever reacts to state 1 finds no
    // stale content.
    _items.clear();
    _sections.reset();
    if (_loadOperation) _loadOperation->cancel();
    setState(1);
    // The operation works on these captured values and does not read the source's members while it
    // sorts. The weak reference keeps a pending load from prolonging the source's life.
    const Ref<platform::MediaItemCollection> collection = _collection;
    const std::optional<platform::SortDescriptor> descriptor = sortDescriptor();
    const bool sectioned = displaySectionsWhenSorted();
    const platform::Weak<VQMediaCollectionDataSource> weak(this);
    const auto operation = platform::make<platform::BlockOperation>([weak, collection, descriptor, sectioned](const platform::Operation& self) {
        VQMediaEntityArray items;
        if (collection) items.assign(collection->items().begin(), collection->items().end());
        std::optional<VQMediaSectionArray> sections;
        // Sections are made only for sorted items, by the property they are sorted on. Without a
        // descriptor the collection's own order stays and the sections remain unset, which the
        // table methods treat as one section.
        if (descriptor) {
            items = sortItems(items, *descriptor);
            if (sectioned) sections = sectionsForItems(items, descriptor->keyPath().string());
        }
        if (self.isCancelled()) return;
        // Used only for comparison and not dereferenced, as the operation may be gone when the
        // block runs.
        const platform::Operation* identity = &self;
        platform::DispatchQueue::main().async([weak, identity, items = std::move(items), sections = std::move(sections)]() mutable {
            const auto source = weak.lock();
            // Cancelling cannot recall a block already posted. If load ran again in between,
            // _loadOperation is the newer operation, the pointers differ and the older result is
            // discarded.
            if (!source || source->_loadOperation.get() != identity || source->_loadOperation->isCancelled()) return;
            // Items and sections are installed before state 2 is announced, so observers that
            // reload the table read the complete result.
            source->_items = std::move(items);
            source->_sections = std::move(sections);
            source->setState(2);
        });
    });
    // Stored before it is queued, so the operation can be cancelled and recognised from the moment
    // it may run.
    _loadOperation = operation;
    queue()->addOperation(operation);
}

std::uint64_t VQMediaCollectionDataSource::startOf(std::int64_t section) const
{
    // Without sections, or for a section out of range, the start is 0. With ranges of 3 and 2
    // items, section 1 starts at 3.
    if (!_sections || section < 0 || section >= static_cast<std::int64_t>(_sections->size())) return 0;
    return (*_sections)[static_cast<std::size_t>(section)]->range().location;
}

std::optional<platform::IndexPath> VQMediaCollectionDataSource::indexPathOfItemWithValue(const platform::Value& value, std::string_view property) const
{
    // A linear search in item order, so the first of several equal values wins. During a load the
    // array is empty and nothing is found.
    for (std::size_t i = 0; i < _items.size(); ++i)
        if (entityValue(*_items[i], property) == value) return platform::IndexPath{0, static_cast<std::int64_t>(i)};
    return std::nullopt;
}

bool VQMediaCollectionDataSource::containsItemWithIndexPath(const platform::IndexPath& indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < static_cast<std::int64_t>(_items.size());
}

Ref<platform::Object> VQMediaCollectionDataSource::entityAtIndexPath(const platform::IndexPath& indexPath) const
{
    return containsItemWithIndexPath(indexPath) ? _items[static_cast<std::size_t>(indexPath.row)] : nullptr;
}

std::int64_t VQMediaCollectionDataSource::indexInItemsArrayForIndexPath(const platform::IndexPath& indexPath) const
{
    if (indexPath.row < 0) return kNotFound;
    // Uses the same two conditions under which load makes sections. With ranges of 3 and 2 items,
    // row 1 of section 1 gives 3 + 1 = 4.
    const std::uint64_t start = displaySectionsWhenSorted() && sortDescriptor() ? startOf(indexPath.section) : 0;
    const std::uint64_t index = start + static_cast<std::uint64_t>(indexPath.row);
    return index < _items.size() ? static_cast<std::int64_t>(index) : kNotFound;
}

std::int64_t VQMediaCollectionDataSource::numberOfSectionsInTableView(platform::TableView&)
{
    // A loading table has no sections at all, whereas a loaded but empty collection without
    // sections has one section with no rows.
    if (!_collection || state() == 1) return 0;
    return _sections ? static_cast<std::int64_t>(_sections->size()) : 1;
}

std::int64_t VQMediaCollectionDataSource::numberOfRowsInSection(platform::TableView&, std::int64_t section)
{
    if (!_sections) return static_cast<std::int64_t>(_items.size());
    if (section < 0 || section >= static_cast<std::int64_t>(_sections->size())) return 0;
    return static_cast<std::int64_t>((*_sections)[static_cast<std::size_t>(section)]->range().length);
}

Ref<platform::TableViewCell> VQMediaCollectionDataSource::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    const Ref<platform::TableViewCell>& templateCell = templateTableViewCell();
    // A cell is sought in three steps: a reusable one, a copy of the template, then a plain cell
    // under the template's identifier, or an empty one without a template.
    Ref<platform::TableViewCell> cell = templateCell ? table.dequeueReusableCellWithIdentifier(templateCell->reuseIdentifier()) : nullptr;
    if (const auto* copyable = dynamic_cast<const VQMediaDataSourceTableViewCell*>(templateCell.get()); !cell && copyable) cell = copyable->copyCell();
    if (!cell) cell = platform::make<platform::TableViewCell>(templateCell ? templateCell->reuseIdentifier() : std::string());
    // A negative row is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned index.
    const std::uint64_t index = (_sections ? startOf(indexPath.section) : 0) + static_cast<std::uint64_t>(std::max<std::int64_t>(0, indexPath.row));
    if (auto* shown = dynamic_cast<VQMediaDataSourceTableViewCell*>(cell.get())) {
        // An index past the end sets a null entity, so a reused cell does not keep showing its
        // former item.
        shown->setEntity(index < _items.size() ? _items[index] : nullptr);
        shown->setIndexPath(indexPath);
    }
    return cell;
}

std::vector<std::string> VQMediaCollectionDataSource::sectionIndexTitlesForTableView(platform::TableView&)
{
    std::vector<std::string> titles;
    // One title per section in section order, so a title's position equals its section number. An
    // unsectioned list gives none.
    if (_sections)
        for (const Ref<VQMediaContentSection>& section : *_sections) titles.push_back(section->title());
    return titles;
}
