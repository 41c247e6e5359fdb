#include "Pellucor/screens/VQiTunesSourceViewController.h"

#include "Pellucor/screens/VQMediaAlbumsViewController.h"
#include "Pellucor/screens/VQMediaArtistsViewController.h"
#include "Pellucor/screens/VQMediaGenresViewController.h"
#include "Pellucor/screens/VQMediaPlaylistsViewController.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Pellucor/screens/VQMediaTabPlaceholderViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"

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
    struct Entry {
        std::int64_t tag;
        const char* title;
        const char* text;
    };
    static constexpr Entry kTabs[] = {
        {0, "Playlists", "No playlists yet"},
        {1, "Artists", "No artists yet"},
        {2, "Songs", "No songs yet"},
        {4, "Albums", "No albums yet"},
        {5, "Genres", "No genres yet"},
        {9, "Documents", "No documents yet"},
        {3, "Queue", "The queue is empty"}};
    const std::string style = sourceItem()->themePrefix() + "PlaceholderViewStyles";
    std::vector<Tab> tabs;
    for (const Entry& entry : kTabs) {
        const std::string title = platform::LocalizedStrings::main().localizedString(entry.title);
        platform::Ref<platform::ViewController> root = listFor(entry.tag);
        if (!root) root = platform::make<VQMediaTabPlaceholderViewController>(title, platform::LocalizedStrings::main().localizedString(entry.text), style);
        tabs.push_back({entry.tag, entry.title, std::move(root)});
    }
    return tabs;
}
