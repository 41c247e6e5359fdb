/*
 * Turns a media query into table rows and sections and keeps them current. load() copies its
 * settings on the main thread, a background operation builds the query, items and sections, and a
 * main-queue block installs them and sets state 2. Sections take one of two shapes: ranges into
 * _items, or collections that hold their own rows. collectionSections() picks the shape, and the
 * row methods then go through collectionAt() or rangeAt(). That choice reads the live section mode
 * and sort descriptor, so a change to either needs a new load() before the stored sections match
 * it.
 */
#include "Pellucor/sources/VQMediaQueryDataSource.h"

#include "Pellucor/look/VQMediaDataSourceTableViewCell.h"
#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Pellucor/sources/VQMediaQuerySection.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPlaylist.h"

using platform::MediaItemCollection;
using platform::Ref;
using platform::Value;

namespace {

// Shared by the delayed reload and the calls that cancel it; all of them must pass the same tag.
constexpr const char* kLoadTag = "load";

/// A whole load's answer, made off the main thread.
struct Loaded {
    Ref<platform::MediaQuery> query;
    // Songs when the load sorts, otherwise the query's collections; section ranges count positions
    // in this array.
    VQMediaEntityArray items;
    VQMediaEntityArray representativeItems;
    // Unset means one plain section over all items, which differs from a set but empty array, a
    // table with no sections.
    std::optional<VQMediaEntityArray> sections;
};

// Widens typed references to object references in the same order, so songs and collections fit one
// array type.
template <class T>
VQMediaEntityArray entities(const std::vector<Ref<T>>& list)
{
    return VQMediaEntityArray(list.begin(), list.end());
}

}  // namespace

const platform::ClassInfo& VQMediaQueryDataSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaQueryDataSource>("VQMediaQueryDataSource", VQMediaDataSource::staticClassInfo());
    return info;
}

VQMediaQueryDataSource::VQMediaQueryDataSource(Ref<platform::TableViewCell> templateCell, std::int64_t groupingType, Predicates filterPredicates)
    : VQMediaDataSource(std::move(templateCell)), _groupType(groupingType), _filterPredicates(std::move(filterPredicates))
{
    // On by default, though a sort descriptor still overrides the flag in displaySections().
    setDisplaySections(true);
    // The callback captures a plain this, so the observation is kept as a member and must not
    // outlive the source.
    _hidingObservation = platform::Defaults::standard().observe(platform::KeyPath(VQMediaHideiTunesMatchItemsKey), platform::Observe::none,
                                                                [this](const platform::Change&) { load(); });
}

VQMediaQueryDataSource::~VQMediaQueryDataSource()
{
    // Drops a reload still waiting out its delay. A load past its last cancellation check does no
    // harm either, since its main-thread block finds the weak reference empty and returns.
    platform::RunLoop::main().cancelPerforms(*this, kLoadTag);
    if (_loadOperation) _loadOperation->cancel();
}

// Takes effect at the next load(); a running one holds its own reference to the library it started
// with.
void VQMediaQueryDataSource::setMediaLibrary(Ref<platform::MediaLibrary> library)
{
    _library = std::move(library);
}

// The observer holds the source weakly, so registering does not keep it alive and a late
// notification is ignored.
void VQMediaQueryDataSource::registerForPellucorChanges()
{
    const platform::Weak<VQMediaQueryDataSource> weak(this);
    _changes = platform::NotificationCenter::defaultCenter().addObserver(platform::MediaLibrary::kDidChangeNotification, nullptr,
                                                                         [weak](const platform::Notification& notification) {
                                                                             if (const auto source = weak.lock()) source->pellucorDidChange(notification);
                                                                         });
}

void VQMediaQueryDataSource::pellucorDidChange(const platform::Notification&)
{
    // With automatic reloading off, the change is only remembered; load() clears the mark when it
    // starts, so a change that arrives during a load can set it again.
    if (!shouldAutoReloadWhenPellucorChanges()) {
        setRequiresReload(true);
        return;
    }
    platform::RunLoop& loop = platform::RunLoop::main();
    // Each change restarts the wait, so a burst gives one load: changes at 0.0, 0.3 and 0.6 s lead
    // to a single load about 1.1 s after the first.
    loop.cancelPerforms(*this, kLoadTag);
    loop.performAfterDelay<VQMediaQueryDataSource>(*this, platform::secondsToDuration(kReloadDelaySeconds),
                                                   [](VQMediaQueryDataSource& source) { source.load(); }, kLoadTag);
}

bool VQMediaQueryDataSource::displaySections() const { return !sortDescriptor() && VQMediaDataSource::displaySections(); }

void VQMediaQueryDataSource::load()
{
    // Clearing the query makes numberOfSectionsInTableView() answer 0 until the new result is
    // installed, so the table asks for no rows of the emptied arrays.
    _query = nullptr;
    _items.clear();
    _sections.reset();
    setRequiresReload(false);
    if (_loadOperation) _loadOperation->cancel();
    // A first load goes from state 0 to 1 and any later one to 3. Neither is 2, so the index path
    // lookups that test for it give empty answers meanwhile.
    setState(state() == 0 ? 1 : 3);

    // What the load needs is taken now, on the main thread.
    std::vector<platform::MediaPropertyPredicate> predicates = _filterPredicates.value_or(std::vector<platform::MediaPropertyPredicate>{});
    // The predicates are a local copy, so what is added here does not pile up in _filterPredicates
    // from load to load. The setting is read afresh each time, which is why its observer only has
    // to call load().
    if (platform::Defaults::standard().boolForKey(VQMediaHideiTunesMatchItemsKey))
        predicates.push_back(platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyIsCloudItem.name(), Value(false)));
    predicates.push_back(platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyMediaType.name(), Value(0xFFFFULL)));
    const std::optional<platform::SortDescriptor> descriptor = sortDescriptor();
    const bool sectionsWhenSorted = displaySectionsWhenSorted();
    const std::int32_t mode = _sectionMode;
    const std::int64_t grouping = _groupType;
    const Ref<platform::MediaLibrary> library = _library;
    const platform::Weak<VQMediaQueryDataSource> weak(this);

    // The block works on captured copies and a weak reference, so the worker never touches the
    // source's members and does not keep the source alive.
    const auto operation = platform::make<platform::BlockOperation>(
        [weak, predicates = std::move(predicates), descriptor, sectionsWhenSorted, mode, grouping, library](const platform::Operation& self) {
            Loaded loaded;
            loaded.query = platform::make<platform::MediaQuery>(predicates, library);
            // The grouping must be set before collections() or collectionSections() is read,
            // because it decides how the songs are grouped.
            loaded.query->setGroupingType(grouping);
            if (self.isCancelled()) return;
            if (descriptor) {
                // A sorted list has songs as rows, not collections, so the items and the
                // representative items are the same array.
                loaded.items = sortItems(entities(loaded.query->items()), *descriptor);
                loaded.representativeItems = loaded.items;
                if (sectionsWhenSorted) {
                    // Sections follow the property sorted by, so their ranges fit the sorted
                    // order. If none can be made, sections stay unset and the table shows one
                    // plain section.
                    if (auto made = sectionsForItems(loaded.items, descriptor->keyPath().string())) loaded.sections = entities(*made);
                }
            } else {
                loaded.items = entities(loaded.query->collections());
                loaded.representativeItems = entities(loaded.query->items());
                if (mode == 0) {
                    VQMediaEntityArray sections;
                    // Each range counts positions in loaded.items: location 12 and length 5 cover
                    // items 12 to 16.
                    for (const platform::MediaQuerySection& section : loaded.query->collectionSections())
                        sections.push_back(platform::make<VQMediaQuerySection>(section.title, KWCRange{section.location, section.length}));
                    loaded.sections = std::move(sections);
                } else {
                    // In the other modes each collection is itself a section, and its songs are
                    // the rows.
                    loaded.sections = loaded.items;
                }
            }
            // Checked again because the query and the sort may have taken long enough for a newer
            // load to replace this one.
            if (self.isCancelled()) return;
            // Handed over, never waited for, so a load finished after the main thread stopped
            // turning does not hold its worker; only the source's newest load is put in place.
            const platform::Operation* identity = &self;
            // The operation's address serves only for comparison and is not dereferenced, as the
            // operation may be gone when this block runs.
            platform::DispatchQueue::main().async([weak, identity, loaded = std::move(loaded)]() mutable {
                const auto source = weak.lock();
                if (!source || source->_loadOperation.get() != identity || source->_loadOperation->isCancelled()) return;
                source->_items = std::move(loaded.items);
                source->_representativeItems = std::move(loaded.representativeItems);
                source->_sections = std::move(loaded.sections);
                source->_query = std::move(loaded.query);
                // Set last, so that whoever sees state 2 finds the arrays, sections and query of
                // the same load.
                source->setState(2);
            });
        });
    // Stored so that the handover block can recognise this load as the current one and the next
    // load() can cancel it.
    _loadOperation = operation;
    queue()->addOperation(operation);
}

// Null for an index out of range, without sections, or when the section is a range record. The
// pointer is borrowed from _sections and holds only until the sections are replaced.
MediaItemCollection* VQMediaQueryDataSource::collectionAt(std::int64_t section) const
{
    if (!_sections || section < 0 || section >= static_cast<std::int64_t>(_sections->size())) return nullptr;
    return dynamic_cast<MediaItemCollection*>((*_sections)[static_cast<std::size_t>(section)].get());
}

// The counterpart of collectionAt() for range records; no value for a bad index or a section that
// is a collection.
std::optional<KWCRange> VQMediaQueryDataSource::rangeAt(std::int64_t section) const
{
    if (!_sections || section < 0 || section >= static_cast<std::int64_t>(_sections->size())) return std::nullopt;
    const auto* record = dynamic_cast<const VQMediaContentSection*>((*_sections)[static_cast<std::size_t>(section)].get());
    if (!record) return std::nullopt;
    return record->range();
}

// Without sections the section number is ignored and all items count. With them, a section of the
// wrong shape counts 0 rows, as happens when the section mode changes before the next load.
std::int64_t VQMediaQueryDataSource::rowCount(std::int64_t section) const
{
    if (!_sections) return static_cast<std::int64_t>(_items.size());
    if (section < 0 || section >= static_cast<std::int64_t>(_sections->size())) return 0;
    if (collectionSections()) {
        const MediaItemCollection* collection = collectionAt(section);
        return collection ? static_cast<std::int64_t>(collection->count()) : 0;
    }
    const std::optional<KWCRange> range = rangeAt(section);
    return range ? static_cast<std::int64_t>(range->length) : 0;
}

std::int64_t VQMediaQueryDataSource::numberOfSectionsInTableView(platform::TableView&)
{
    // A loaded list without sections still needs one section to hold its rows.
    if (!_query || state() == 1) return 0;
    return _sections ? static_cast<std::int64_t>(_sections->size()) : 1;
}

std::int64_t VQMediaQueryDataSource::numberOfRowsInSection(platform::TableView&, std::int64_t section) { return rowCount(section); }

Ref<platform::TableViewCell> VQMediaQueryDataSource::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    const Ref<platform::TableViewCell>& templateCell = templateTableViewCell();
    // The cell comes from the first source that gives one: the table's reuse pool, a copy of the
    // template, a new object of the template's class, then a plain cell, so the result is never
    // null.
    Ref<platform::TableViewCell> cell = templateCell ? table.dequeueReusableCellWithIdentifier(templateCell->reuseIdentifier()) : nullptr;
    // Else a copy of the template, or a new cell of its class where it cannot be copied.
    if (const auto* copyable = dynamic_cast<const VQMediaDataSourceTableViewCell*>(templateCell.get()); !cell && copyable) cell = copyable->copyCell();
    if (!cell && templateCell) cell = platform::dynamicRefCast<platform::TableViewCell>(templateCell->classInfo().create());
    if (!cell) cell = platform::make<platform::TableViewCell>(templateCell ? templateCell->reuseIdentifier() : std::string());
    Ref<platform::Object> entity;
    if (collectionSections()) {
        if (const MediaItemCollection* collection = collectionAt(indexPath.section);
            collection && indexPath.row >= 0 && indexPath.row < static_cast<std::int64_t>(collection->count()))
            entity = collection->items()[static_cast<std::size_t>(indexPath.row)];
    } else {
        // A row counts from its section's start: with location 12, row 3 is item 15. Without
        // sections the row is the index itself.
        const std::int64_t index = static_cast<std::int64_t>(_sections ? rangeAt(indexPath.section).value_or(KWCRange{}).location : 0) + indexPath.row;
        if (index >= 0 && index < static_cast<std::int64_t>(_items.size())) {
            entity = _items[static_cast<std::size_t>(index)];
            // A playlist stays itself; any other collection is shown by its representative item.
            if (auto* collection = dynamic_cast<MediaItemCollection*>(entity.get()); collection && !dynamic_cast<platform::MediaPlaylist*>(collection))
                entity = collection->representativeItem();
        }
    }
    if (auto* shown = dynamic_cast<VQMediaDataSourceTableViewCell*>(cell.get())) {
        // Set even when no entity was found, so a reused cell is not left with the entity of its
        // former row.
        shown->setEntity(std::move(entity));
        shown->setIndexPath(indexPath);
    }
    return cell;
}

std::optional<std::string> VQMediaQueryDataSource::titleForHeaderInSection(platform::TableView&, std::int64_t section)
{
    // A sorted list gets no header titles here, because displaySections() is false under a sort
    // descriptor; its index titles still appear.
    if (!displaySections() || !_sections) return std::nullopt;
    if (_sectionMode == 0) {
        if (!_sections || section < 0 || section >= static_cast<std::int64_t>(_sections->size())) return std::nullopt;
        const auto* record = dynamic_cast<const VQMediaContentSection*>((*_sections)[static_cast<std::size_t>(section)].get());
        return record ? std::optional<std::string>(record->title()) : std::nullopt;
    }
    // A collection has no title of its own here, so the header is the configured property of its
    // representative item, read through valueForKey() and turned into text.
    const MediaItemCollection* collection = collectionAt(section);
    const Ref<platform::MediaItem> item = collection ? collection->representativeItem() : nullptr;
    if (!item) return std::nullopt;
    return VQMediaItemExtensions::valueForKey(*item, _sectionTitleProperty).toString();
}

std::vector<std::string> VQMediaQueryDataSource::sectionIndexTitlesForTableView(platform::TableView&)
{
    std::vector<std::string> titles;
    // Sorted lists show the index whatever the flag says; unsorted ones need the flag and mode 0.
    // sectionForSectionIndexTitle() returns the title's position as the section number, so titles
    // must stay one per section and in section order.
    if (!_sections || !(sortDescriptor() || (_displayIndexList && _sectionMode == 0))) return titles;
    for (const Ref<platform::Object>& section : *_sections)
        if (const auto* record = dynamic_cast<const VQMediaContentSection*>(section.get())) titles.push_back(record->title());
    return titles;
}

// Returns the stored entry, so a row of an unsorted list can give a collection where the cell
// shows its representative item.
Ref<platform::Object> VQMediaQueryDataSource::entityAtIndexPath(const platform::IndexPath& indexPath) const
{
    if (state() != 2) return nullptr;
    if (collectionSections()) {
        const MediaItemCollection* collection = collectionAt(indexPath.section);
        if (!collection || indexPath.row < 0 || indexPath.row >= static_cast<std::int64_t>(collection->count())) return nullptr;
        return collection->items()[static_cast<std::size_t>(indexPath.row)];
    }
    const std::int64_t index = static_cast<std::int64_t>(_sections ? rangeAt(indexPath.section).value_or(KWCRange{}).location : 0) + indexPath.row;
    if (index < 0 || index >= static_cast<std::int64_t>(_items.size())) return nullptr;
    return _items[static_cast<std::size_t>(index)];
}

bool VQMediaQueryDataSource::containsItemWithIndexPath(const platform::IndexPath& indexPath) const
{
    if (state() != 2 || !_sections || indexPath.section < 0 || indexPath.section >= static_cast<std::int64_t>(_sections->size())) return false;
    // rowCount() handles both section shapes, so this check agrees with the number of rows the
    // table was given.
    return indexPath.row >= 0 && indexPath.row < rowCount(indexPath.section);
}

// The index refers to _representativeItems when sections are collections and to _items otherwise.
std::int64_t VQMediaQueryDataSource::indexInItemsArrayForIndexPath(const platform::IndexPath& indexPath) const
{
    if (state() != 2 || indexPath.row < 0) return kNotFound;
    if (collectionSections()) {
        const MediaItemCollection* collection = collectionAt(indexPath.section);
        if (!collection || indexPath.row >= static_cast<std::int64_t>(collection->count())) return kNotFound;
        const Ref<platform::MediaItem>& item = collection->items()[static_cast<std::size_t>(indexPath.row)];
        // Matches by object identity, not by value, and takes the first hit; the search is linear
        // in the number of songs.
        for (std::size_t i = 0; i < _representativeItems.size(); ++i)
            if (_representativeItems[i].get() == item.get()) return static_cast<std::int64_t>(i);
        return kNotFound;
    }
    // Without sections the row is the index.
    std::uint64_t start = 0;
    if (_sections) {
        const std::optional<KWCRange> range = rangeAt(indexPath.section);
        if (!range) return kNotFound;
        start = range->location;
    }
    // The row was checked as non-negative above, so the cast cannot wrap. With a start of 12, row
    // 3 gives 15, which is kNotFound in a list of 14 items.
    const std::uint64_t index = start + static_cast<std::uint64_t>(indexPath.row);
    return index < _items.size() ? static_cast<std::int64_t>(index) : kNotFound;
}

std::optional<platform::IndexPath> VQMediaQueryDataSource::indexPathOfItemWithValue(const Value& value, std::string_view property) const
{
    if (!_query) return std::nullopt;
    const std::vector<platform::MediaQuerySection>& sections = _query->collectionSections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        // Cut off at the item count so a range reaching past the array is not read: location 10
        // and length 5 over 12 items stops at 12.
        const std::size_t end = std::min(sections[s].location + sections[s].length, _items.size());
        for (std::size_t position = sections[s].location; position < end; ++position) {
            Ref<platform::Object> entry = _items[position];
            if (auto* collection = dynamic_cast<MediaItemCollection*>(entry.get())) entry = collection->representativeItem();
            auto* item = dynamic_cast<platform::MediaItem*>(entry.get());
            // The row is relative to its section: position 13 in a section that starts at 10 is
            // row 3.
            if (item && item->valueForProperty(property) == value)
                return platform::IndexPath{static_cast<std::int64_t>(s), static_cast<std::int64_t>(position - sections[s].location)};
        }
    }
    return std::nullopt;
}
