#include "Pellucor/screens/VQiTunesSourceViewController.h"

#include "Pellucor/screens/VQMediaTabPlaceholderViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"

const platform::ClassInfo& VQiTunesSourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQiTunesSourceViewController>("VQiTunesSourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQiTunesSourceViewController);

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
        tabs.push_back({entry.tag, entry.title,
                        platform::make<VQMediaTabPlaceholderViewController>(title, platform::LocalizedStrings::main().localizedString(entry.text), style)});
    }
    return tabs;
}
