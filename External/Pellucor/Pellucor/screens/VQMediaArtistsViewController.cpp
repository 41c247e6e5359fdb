/*
 * Lists the artists and shows the chosen one's songs in album sections. Unlike the albums screen,
 * which hands over the selected collection itself, this one takes the artist's name from a
 * representative song and runs a new query for it.
 */
#include "Pellucor/screens/VQMediaArtistsViewController.h"

#include "Platform/Media/MediaQuery.h"

using platform::Ref;

const platform::ClassInfo& VQMediaArtistsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaArtistsViewController>("VQMediaArtistsViewController", VQMediaCollectionsViewController::staticClassInfo());
    return info;
}

void VQMediaArtistsViewController::loadView()
{
    VQMediaCollectionsViewController::loadView();
    setUpList(platform::make<VQMediaQueryDataSource>(makeListCell("artist"), platform::MediaQuery::artist, std::nullopt), "Artists", 2);
}

void VQMediaArtistsViewController::showItemsForSelectedRow(bool animated)
{
    const Ref<platform::MediaItemCollection> artist = selectedCollection();
    const Ref<platform::MediaItem> song = artist ? artist->representativeItem() : nullptr;
    const std::string name = song ? song->artist() : std::string();
    // The name is the value the query matches on, so without a selection, a representative song or
    // an artist name there is nothing to ask for and the current songs stay.
    if (name.empty()) return;
    // The artist's songs, one section per album.
    auto songs = platform::make<VQMediaQueryDataSource>(
        makeSongCell(), platform::MediaQuery::album,
        std::vector<platform::MediaPropertyPredicate>{platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyArtist.name(), platform::Value(name))});
    // The library and the section settings are all in place before showSongs receives the source.
    songs->setMediaLibrary(library());
    songs->setDisplaySections(true);
    songs->setSectionTitleProperty(platform::MediaItem::kPropertyAlbumTitle.name());
    songs->setSectionMode(1);
    showSongs(songs, platform::Value(artist), name, animated);
}

void VQMediaArtistsViewController::showArtist(const Ref<platform::Object>& artist)
{
    showCollectionWithValueOf(artist, platform::MediaItem::kPropertyArtist.name());
}
