#include "Pellucor/screens/VQiTunesSourceViewController.h"

#include "Pellucor/screens/VQMediaAlbumsViewController.h"
#include "Pellucor/screens/VQMediaArtistsViewController.h"
#include "Pellucor/screens/VQMediaGenresViewController.h"
#include "Pellucor/screens/VQMediaPlaylistsViewController.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

const platform::ClassInfo& VQiTunesSourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQiTunesSourceViewController>("VQiTunesSourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQiTunesSourceViewController);

platform::Ref<platform::ViewController> VQiTunesSourceViewController::listFor(std::int64_t tag) const
{
    platform::Ref<VQMediaSectionViewController> list;
    switch (tag) {
    case 0: list = platform::make<VQMediaPlaylistsViewController>(); break;
    case 1: list = platform::make<VQMediaArtistsViewController>(); break;
    case 2: list = platform::make<VQMediaSongsViewController>(); break;
    case 4: list = platform::make<VQMediaAlbumsViewController>(); break;
    case 5: list = platform::make<VQMediaGenresViewController>(); break;
    default: return nullptr;   // the documents and the queue have no list screens yet
    }
    list->setLibraryViewController(libraryViewController().get());
    return list;
}

std::vector<VQMediaSourceViewController::Tab> VQiTunesSourceViewController::makeTabs()
{
    static constexpr PlaceholderTab kTabs[] = {
        {0, "Playlists", "No playlists yet"},
        {1, "Artists", "No artists yet"},
        {2, "Songs", "No songs yet"},
        {4, "Albums", "No albums yet"},
        {5, "Genres", "No genres yet"},
        {9, "Documents", "No documents yet"},
        {3, "Queue", "The queue is empty"}};
    std::vector<Tab> tabs;
    for (const PlaceholderTab& tab : kTabs) {
        platform::Ref<platform::ViewController> root = listFor(tab.tag);
        tabs.push_back({tab.tag, tab.titleKey, root ? std::move(root) : placeholderFor(tab)});
    }
    return tabs;
}
