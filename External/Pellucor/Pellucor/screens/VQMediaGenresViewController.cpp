/*
 * Lists the library's genres and opens the songs of the chosen one. The genre's name is read from
 * the collection's representative song and becomes the filter of a new song query.
 */
#include "Pellucor/screens/VQMediaGenresViewController.h"

#include "Platform/Media/MediaQuery.h"

using platform::Ref;

const platform::ClassInfo& VQMediaGenresViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaGenresViewController>("VQMediaGenresViewController", VQMediaCollectionsViewController::staticClassInfo());
    return info;
}

void VQMediaGenresViewController::loadView()
{
    VQMediaCollectionsViewController::loadView();
    setUpList(platform::make<VQMediaQueryDataSource>(makeListCell("genre"), platform::MediaQuery::genre, std::nullopt), "Genres", 3);
}

void VQMediaGenresViewController::showItemsForSelectedRow(bool animated)
{
    const Ref<platform::MediaItemCollection> genre = selectedCollection();
    const Ref<platform::MediaItem> song = genre ? genre->representativeItem() : nullptr;
    const std::string name = song ? song->valueForProperty(platform::MediaItem::kPropertyGenre.name()).toString() : std::string();
    // No selection, no representative song and a song without a genre all end as an empty name,
    // and no song list opens.
    if (name.empty()) return;
    // The predicate asks for equality with the name, so choosing "Rock" does not ask for "Hard
    // Rock".
    auto songs = platform::make<VQMediaQueryDataSource>(
        makeSongCell(), platform::MediaQuery::title,
        std::vector<platform::MediaPropertyPredicate>{platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyGenre.name(), platform::Value(name))});
    // The query gets this screen's library before the list is shown.
    songs->setMediaLibrary(library());
    songs->setDisplaySections(true);
    showSongs(songs, platform::Value(genre), name, animated);
}
