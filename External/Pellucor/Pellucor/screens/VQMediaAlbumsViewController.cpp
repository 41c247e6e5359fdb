/*
 * Lists the media library's albums and opens the songs of the one chosen. The base class does most
 * of the work: loadView gives it a cell and an album query through setUpList, and
 * showItemsForSelectedRow turns the selected collection into a song source for showSongs. Rows get
 * their artwork styling only as they are about to appear.
 */
#include "Pellucor/screens/VQMediaAlbumsViewController.h"

#include "Pellucor/look/VQMediaEntityCell.h"
#include "Pellucor/look/VQMediaEntityDetailsView.h"
#include "Pellucor/screens/VQMediaCollectionDataSource.h"
#include "Platform/Media/MediaQuery.h"

using platform::Ref;

const platform::ClassInfo& VQMediaAlbumsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaAlbumsViewController>("VQMediaAlbumsViewController", VQMediaCollectionsViewController::staticClassInfo());
    return info;
}

void VQMediaAlbumsViewController::loadView()
{
    VQMediaCollectionsViewController::loadView();
    auto cell = makeListCell("albumTitle");
    cell->setArtistPropertyName("albumArtist");
    cell->setArtworkPropertyName("artwork");
    // No predicates are given, so the query is not narrowed, unlike the per-artist query in the
    // artists screen.
    setUpList(platform::make<VQMediaQueryDataSource>(cell, platform::MediaQuery::album, std::nullopt), "Albums", 1);
}

void VQMediaAlbumsViewController::showItemsForSelectedRow(bool animated)
{
    const Ref<platform::MediaItemCollection> album = selectedCollection();
    // With no row selected, the songs already on show stay as they are.
    if (!album) return;
    const Ref<platform::MediaItem> song = album->representativeItem();
    // The title comes from the album's representative song. An album without one still has its
    // songs shown, under an empty title.
    showSongs(platform::make<VQMediaCollectionDataSource>(makeSongCell(), album), platform::Value(album), song ? song->albumTitle() : std::string(),
              animated);
}

void VQMediaAlbumsViewController::willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, const platform::IndexPath& indexPath)
{
    VQMediaCollectionsViewController::willDisplayCell(table, cell, indexPath);
    auto* album = dynamic_cast<VQMediaEntityCell*>(&cell);
    const Ref<VQMediaEntityDetailsView> details = album ? album->detailsView() : nullptr;
    // Both a cell of another class and an entity cell without a details view end here with a null,
    // left as the base class prepared them.
    if (!details) return;
    details->setDisplayArtworkImage(true);
    details->setThemeStyleName(platform::Value(std::string("albumsTableCellDetailsViewStyles")));
}

void VQMediaAlbumsViewController::showAlbum(const Ref<platform::Object>& album)
{
    showCollectionWithValueOf(album, platform::MediaItem::kPropertyAlbumTitle.name());
}
