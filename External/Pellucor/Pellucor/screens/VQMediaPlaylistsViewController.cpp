/*
 * Lists the user's playlists as one flat list and opens the chosen one's songs, leaning on the
 * inherited list set-up, cells and song display. The rows come from a playlist query, while the
 * songs come from a data source over the chosen playlist itself.
 */
#include "Pellucor/screens/VQMediaPlaylistsViewController.h"

#include "Pellucor/screens/VQMediaCollectionDataSource.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/Media/MediaQuery.h"

using platform::Ref;

const platform::ClassInfo& VQMediaPlaylistsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaPlaylistsViewController>("VQMediaPlaylistsViewController", VQMediaCollectionsViewController::staticClassInfo());
    return info;
}

void VQMediaPlaylistsViewController::loadView()
{
    VQMediaCollectionsViewController::loadView();
    auto list = platform::make<VQMediaQueryDataSource>(makeListCell("name"), platform::MediaQuery::playlist, std::nullopt);
    list->setDisplaySections(false);
    list->setDisplayIndexList(false);
    list->setSectionMode(0);
    setUpList(list, "Playlists", 4);
}

void VQMediaPlaylistsViewController::showItemsForSelectedRow(bool animated)
{
    // The cast gives null for a selected collection that is not a playlist, and then no song list
    // is opened.
    const auto playlist = platform::dynamicRefCast<platform::MediaPlaylist>(selectedCollection());
    if (!playlist) return;
    showSongs(platform::make<VQMediaCollectionDataSource>(makeSongCell(), playlist), platform::Value(playlist), playlist->name(), animated);
}

void VQMediaPlaylistsViewController::willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, const platform::IndexPath& indexPath)
{
    VQMediaCollectionsViewController::willDisplayCell(table, cell, indexPath);
    // This runs after the base's own work so that the accessory set here stands, and a reused cell
    // takes the present pane count.
    cell.setAccessoryType(isTwoPane() ? platform::CellAccessory::none : platform::CellAccessory::disclosureIndicator);
}
