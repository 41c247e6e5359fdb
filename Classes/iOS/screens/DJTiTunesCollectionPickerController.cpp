/*
 * Fills a table with the library's playlists or albums and reports the chosen one to a delegate. A
 * table row is turned into a collection by mediaCollectionAtIndex, and the identifier, label and
 * detail text build on that, with the fixed rows answered first. Two groupings are kept apart: the
 * one on show, held here, and the one the choice was made in, held by the base class. The query
 * and the collection of all songs are built on first use and cached, and only the query is dropped
 * when the grouping changes.
 */
#include "Classes/iOS/screens/DJTiTunesCollectionPickerController.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/View.h"

#include <cstdio>

using platform::Ref;
using platform::Value;

namespace {

std::vector<platform::MediaPropertyPredicate> notInTheCloud()
{
    // Shared by the grouped query and the all-songs query, so "Music" and the lists below it
    // follow the same filter.
    return {platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyIsCloudItem.name(), Value(false))};
}

std::string songCount(std::size_t count)
{
    // Only a count of exactly 1 takes the singular, so an empty list reads "0 Songs". The whole
    // phrase is looked up, which lets a translation place the number; one that has lost its "%d"
    // falls back to the bare number.
    const std::string format = DJTMediaCollectionPickerController::localized(count == 1 ? "%d Song" : "%d Songs");
    char text[128];
    std::snprintf(text, sizeof text, format.find("%d") == std::string::npos ? "%d" : format.c_str(), static_cast<int>(count));
    return text;
}

}  // namespace

const platform::ClassInfo& DJTiTunesCollectionPickerController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTiTunesCollectionPickerController>(
        "DJTiTunesCollectionPickerController", DJTMediaCollectionPickerController::staticClassInfo());
    return info;
}

// The base gets a cleaned pair: grouping 7, for instance, becomes playlists with an empty
// identifier, so no row is checked. The shown grouping is then read back from the base, which is
// already built at that point, and so starts equal to the chosen one.
DJTiTunesCollectionPickerController::DJTiTunesCollectionPickerController(DJTMediaCollectionPickerControllerDelegate* delegate,
                                                                         Value selectedCollectionID, std::int32_t groupingType)
    : DJTMediaCollectionPickerController(delegate,
                                         groupingType == kGroupingPlaylists || groupingType == kGroupingAlbums ? selectedCollectionID : Value(),
                                         groupingType == kGroupingAlbums ? kGroupingAlbums : kGroupingPlaylists),
      _currentGroupingType(selectedGroupingType())
{
}

void DJTiTunesCollectionPickerController::setCurrentGroupingType(std::int32_t groupingType)
{
    _currentGroupingType = groupingType == kGroupingAlbums ? kGroupingAlbums : kGroupingPlaylists;
    // Must go before the reload: the row count and the labels come through mediaQuery, which would
    // otherwise keep serving the old grouping. The chosen identifier and its grouping stay
    // untouched, so switching back shows the check mark again.
    _query = nullptr;
    if (isViewLoaded()) tableView()->reloadData();
    scrollToSelectedRowOrTop();
}

const Ref<platform::MediaQuery>& DJTiTunesCollectionPickerController::mediaQuery()
{
    // Built for the grouping shown at the time of the call. The result refers to the member
    // itself, so a caller that holds on to it finds it null after a change of grouping.
    if (!_query) {
        _query = platform::make<platform::MediaQuery>(notInTheCloud());
        _query->setGroupingType(_currentGroupingType == kGroupingAlbums ? platform::MediaQuery::album : platform::MediaQuery::playlist);
    }
    return _query;
}

const Ref<platform::MediaItemCollection>& DJTiTunesCollectionPickerController::allSongs()
{
    // Two levels of emptiness: an unset optional means the library was not asked yet, a null
    // inside it means it was asked and had no songs. An empty library is therefore queried only
    // once.
    if (!_allSongs) {
        const Ref<platform::MediaQuery> songs = platform::make<platform::MediaQuery>(notInTheCloud());
        const platform::MediaItemArray& items = songs->items();
        _allSongs = items.empty() ? nullptr : platform::make<platform::MediaItemCollection>(items);
    }
    return *_allSongs;
}

std::int64_t DJTiTunesCollectionPickerController::rowCount()
{
    return fixedRows() + static_cast<std::int64_t>(mediaQuery()->collections().size());
}

Ref<platform::MediaItemCollection> DJTiTunesCollectionPickerController::mediaCollectionAtIndex(std::int64_t row)
{
    if (row <= 0) return nullptr;
    if (row == 1 && _currentGroupingType == kGroupingPlaylists) return allSongs();
    const auto& collections = mediaQuery()->collections();
    // With playlists shown, row 4 is collection 2, as "None" and "Music" come first; with albums
    // it is collection 3. A row past the end gives null.
    const std::int64_t index = row - fixedRows();
    return index < static_cast<std::int64_t>(collections.size()) ? collections[static_cast<std::size_t>(index)] : nullptr;
}

Value DJTiTunesCollectionPickerController::persistentIDForMediaCollectionAtIndex(std::int64_t row)
{
    if (row == 0) return Value(kNoneIdentifier);
    // The fixed rows have constant identifiers, so "Music" can be chosen and recognised even when
    // it has no songs.
    if (row == 1 && _currentGroupingType == kGroupingPlaylists) return Value(kMusicIdentifier);
    const Ref<platform::MediaItemCollection> collection = mediaCollectionAtIndex(row);
    // A playlist carries its own identifier; any other collection is taken as an album and
    // identified through its representative item. Without such an item the value is empty.
    if (const auto* playlist = dynamic_cast<const platform::MediaPlaylist*>(collection.get())) return Value(playlist->persistentID());
    const Ref<platform::MediaItem> representative = collection ? collection->representativeItem() : nullptr;
    return representative ? Value(representative->albumPersistentID()) : Value();
}

std::string DJTiTunesCollectionPickerController::labelForMediaCollectionAtIndex(std::int64_t row)
{
    if (row == 0) return localized("None");
    if (row == 1 && _currentGroupingType == kGroupingPlaylists) return localized("Music");
    const Ref<platform::MediaItemCollection> collection = mediaCollectionAtIndex(row);
    if (const auto* playlist = dynamic_cast<const platform::MediaPlaylist*>(collection.get())) return playlist->name();
    const Ref<platform::MediaItem> representative = collection ? collection->representativeItem() : nullptr;
    return representative ? representative->albumTitle() : std::string();
}

std::optional<std::string> DJTiTunesCollectionPickerController::detailLabelForMediaCollectionAtIndex(std::int64_t row)
{
    if (row == 0) return std::nullopt;
    const Ref<platform::MediaItemCollection> collection = mediaCollectionAtIndex(row);
    // A null collection, as "Music" has without songs, counts as 0.
    if (_currentGroupingType == kGroupingPlaylists) return songCount(collection ? collection->count() : 0);
    const Ref<platform::MediaItem> representative = collection ? collection->representativeItem() : nullptr;
    if (!representative) return std::nullopt;
    // The album's artist comes first; the item's own artist stands in when that is empty.
    return representative->albumArtist().empty() ? representative->artist() : representative->albumArtist();
}

bool DJTiTunesCollectionPickerController::isCheckedAtIndex(std::int64_t row)
{
    if (selectedCollectionID().isNone()) return false;
    // Row 0 is exempt because "None" has the same identifier in both groupings. The other rows can
    // match only in the grouping the choice was made in.
    if (row != 0 && _currentGroupingType != selectedGroupingType()) return false;
    return persistentIDForMediaCollectionAtIndex(row) == selectedCollectionID();
}

void DJTiTunesCollectionPickerController::scrollToSelectedRowOrTop()
{
    if (_currentGroupingType != selectedGroupingType() || !isViewLoaded()) return;
    const std::int64_t rows = rowCount();
    // Compares identifiers row by row from the top and stops at the first match. Without a match
    // the table is not scrolled.
    for (std::int64_t row = 0; row < rows; ++row)
        if (persistentIDForMediaCollectionAtIndex(row) == selectedCollectionID()) return scrollRowToMiddle(row);
}

void DJTiTunesCollectionPickerController::viewWillAppear(bool animated)
{
    scrollToSelectedRowOrTop();
}

std::int64_t DJTiTunesCollectionPickerController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    return rowCount();
}

Ref<platform::TableViewCell> DJTiTunesCollectionPickerController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                        const platform::IndexPath& indexPath)
{
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = platform::make<platform::TableViewCell>("Cell");
    cell->textLabel()->setText(labelForMediaCollectionAtIndex(indexPath.row));
    // Set in both cases, since a reused cell still has the accessory of the row it showed before.
    cell->setAccessoryType(isCheckedAtIndex(indexPath.row) ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
    return cell;
}

void DJTiTunesCollectionPickerController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const std::int64_t row = indexPath.row;
    // Comes before the reload, because the check marks are worked out from the stored selection,
    // and before the delegate call, which passes that selection on.
    setSelection(persistentIDForMediaCollectionAtIndex(row), _currentGroupingType);
    table.reloadData();
    // Stays unset when the row has no collection, as for "None", which a delegate can tell apart
    // from a list that exists but holds no items.
    std::optional<platform::ValueArray> objects;
    if (const Ref<platform::MediaItemCollection> collection = mediaCollectionAtIndex(row)) {
        objects.emplace();
        for (const Ref<platform::MediaItem>& item : collection->items()) objects->emplace_back(item);
    }
    if (delegate())
        delegate()->mediaCollectionPickerDidPickMediaObjects(*this, objects, selectedCollectionID(),
                                                             labelForMediaCollectionAtIndex(row), _currentGroupingType);
}
